#pragma once

#include "io/iowriter.h"
#include "io/meshiooptions.h"
#include "output/mesh.h"

// Registered but accepts no file, so nothing is ever written through it.
class AscMeshWriter : public IoWriterT<Mesh, MeshIoOptions> {
public:
    bool canWrite(const char*) override { return false; }
    bool write(const char*, const Mesh&, MeshIoOptions&) override { return true; }
};
