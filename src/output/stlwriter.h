#pragma once

// STL writers: the mesh's fan triangles with one facet normal each, as the
// binary form (80-byte header, little-endian count and records) or the ASCII
// "solid ... endsolid" form.

#include <iosfwd>
#include <string>

#include "mesh/indexedmesh.h"

void writeBinaryStl(const IndexedMesh& mesh, std::ostream& out);
void writeAsciiStl(const IndexedMesh& mesh, std::ostream& out);

// Either form as a whole file, with the errors of writeOutputFile.
void writeStlFile(const std::string& path, const IndexedMesh& mesh, bool ascii);
