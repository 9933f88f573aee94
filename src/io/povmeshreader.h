#pragma once

#include "io/ioreader.h"
#include "io/meshiooptions.h"
#include "output/mesh.h"

// Reads a ".pov" scene: converts it, writes the tree's boundary in the chosen
// format (by default an OBJ beside the input), fills the mesh with the tree's
// triangles and prints the time report.
class PovMeshReader : public IoReaderT<Mesh, MeshIoOptions> {
public:
    // True for names ending in ".pov", in any case.
    bool canRead(const char* name) override;
    // Errors while building or writing come out as
    // std::runtime_error("CSG read error:\n<cause>").
    bool read(const char* name, Mesh& mesh, MeshIoOptions& options) override;
};
