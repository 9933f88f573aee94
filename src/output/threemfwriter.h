#pragma once

// 3MF writer through lib3mf: one mesh object holding the pooled positions and
// the fan triangles, placed once in the build. The package is assembled in
// memory and then written as one file. The library (1.8) prints coordinates
// with six decimals and gives each package fresh UUIDs.

#include <string>

#include "mesh/indexedmesh.h"

// The 3MF package's bytes. Raises "3MF: <library message>" when the library
// refuses the mesh.
std::string threeMfBytes(const IndexedMesh& mesh);

// As a whole file, with the errors of writeOutputFile.
void writeThreeMfFile(const std::string& path, const IndexedMesh& mesh);
