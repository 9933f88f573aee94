#pragma once

// PLY writer, binary little-endian: one vertex element (float x, y, z) per
// pooled position and one face element per polygon, as a list of int
// indices. Polygons stay whole; slivers are skipped.

#include <iosfwd>
#include <string>

#include "mesh/indexedmesh.h"

void writePly(const IndexedMesh& mesh, std::ostream& out);

// As a whole file, with the errors of writeOutputFile.
void writePlyFile(const std::string& path, const IndexedMesh& mesh);
