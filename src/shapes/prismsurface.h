#pragma once

#include <vector>

#include "shapes/revolutionsurface.h"

// The solid swept by one simple closed polygon in the x-z plane (Point2 a = x,
// b = z) from height y1 to y2 (y1 < y2). With `conic`, a corner (x, z) lies at
// (x y, y, z y) at height y, so the sweep narrows to the origin.
std::vector<PolygonSolid::Polygon> prismSurface(const std::vector<Point2>& polygon, double y1, double y2,
                                                bool conic);
