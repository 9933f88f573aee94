#pragma once

#include <vector>

#include "shapes/polygonsolid.h"

// The superellipsoid (|x|^(2/e) + |y|^(2/e))^(e/n) + |z|^(2/n) <= 1 as
// triangles: `segments` steps around Z times `segments` from pole to pole.
// Needs e, n > 0.
std::vector<PolygonSolid::Polygon> superellipsoidSurface(double e, double n, int segments);
