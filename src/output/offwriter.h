#pragma once

// OFF writer: the "OFF" line, the vertex, face and edge counts (edges given
// as 0, as is usual), one line per pooled position and one line per polygon,
// its corner count then its 0-based indices. Polygons stay whole; slivers are
// skipped. Coordinates keep full single precision.

#include <iosfwd>
#include <string>

#include "mesh/indexedmesh.h"

void writeOff(const IndexedMesh& mesh, std::ostream& out);

// As a whole file, with the errors of writeOutputFile.
void writeOffFile(const std::string& path, const IndexedMesh& mesh);
