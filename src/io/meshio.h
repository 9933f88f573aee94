#pragma once

#include <memory>
#include <string>

#include "csg/csggroup.h"
#include "io/iomanager.h"
#include "io/meshiooptions.h"
#include "output/mesh.h"

using MeshIoManager = IoManagerT<Mesh, MeshIoOptions>;

// A manager holding one PovMeshReader and one AscMeshWriter; owned by the caller.
MeshIoManager* createMeshIoManager();

// Converts one file. True when a reader accepted the name and its read
// succeeded. Exceptions from the read pass through.
bool readMeshFile(const char* name, Mesh& mesh, MeshIoOptions& options);

// Whether name ends in extension, compared without regard to case. False when
// either is null or the name is shorter.
bool hasExtension(const char* name, const char* extension);

// The whole file as bytes; empty when it is missing, unreadable or empty.
std::string readTextFile(const std::string& name);

// Reads and parses a scene, printing the reason to standard error when that
// fails (then the result is null).
std::unique_ptr<CsgGroup> readPovScene(const std::string& name);
