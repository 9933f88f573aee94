#pragma once

#include <cstddef>
#include <vector>

#include "clean/regiontriangulation.h"

// Gives each sheet of a surface that touches itself its own copy of the
// shared positions: afterwards the triangles around every position form one
// fan and every edge is used by at most one triangle in each direction.
// Where more than two triangles meet at an edge, each triangle is paired with
// its neighbour across the solid wedge between them. Returns the number of
// positions added (copies appended to positions).
std::size_t separateSheets(std::vector<Vec3>& positions, std::vector<MeshTriangle>& triangles);
