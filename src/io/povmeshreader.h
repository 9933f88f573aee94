#pragma once

#include <memory>
#include <string>

#include "csg/csggroup.h"
#include "io/ioreader.h"
#include "io/meshiooptions.h"
#include "output/mesh.h"

// Reads a ".pov" scene: parses it, builds its CSG tree, writes the tree as an
// OBJ file beside the input, and fills the mesh with the tree's triangles.
class PovMeshReader : public IoReaderT<Mesh, MeshIoOptions> {
public:
    // True for names ending in ".pov", in any case.
    bool canRead(const char* name) override;
    // The conversion. Errors while building or writing come out as
    // std::runtime_error("CSG read error:\n<cause>").
    bool read(const char* name, Mesh& mesh, MeshIoOptions& options) override;
};

// The OBJ name for an input: a final ".pov" (any case) becomes ".obj" when
// something precedes it; otherwise ".obj" is appended.
std::string objOutputName(const std::string& inputName);

// Reads and parses a scene, printing the reason to standard error when that
// fails (then the result is null).
std::unique_ptr<CsgGroup> readPovScene(const std::string& name);
