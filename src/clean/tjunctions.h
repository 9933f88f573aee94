#pragma once

#include "clean/planarpolygons.h"

// Splits every polygon edge at the welded positions that lie on it, so that
// each edge of one polygon meets its neighbour's edge end to end. Only edges
// without a reversed twin are searched: a matched edge has no junction.
// Returns the number of corners inserted.
std::size_t splitAtTJunctions(PlanarPolygons& polygons);
