#pragma once

#include "io/iomanager.h"
#include "io/meshiooptions.h"
#include "output/mesh.h"

using MeshIoManager = IoManagerT<Mesh, MeshIoOptions>;

// A manager holding one PovMeshReader and one AscMeshWriter; owned by the caller.
MeshIoManager* createMeshIoManager();

// Converts one file. True when a reader accepted the name and its read
// succeeded. Exceptions from the read pass through.
bool readMeshFile(const char* name, Mesh& mesh, MeshIoOptions& options);
