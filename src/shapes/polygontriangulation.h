#pragma once

#include <array>
#include <vector>

#include "shapes/revolutionsurface.h"

// Triangles covering a simple polygon (no self-crossings), as index triples
// into it, each wound like the polygon. Ear clipping; collinear corners are
// allowed. When no ear can be found (a polygon that crosses itself) the rest
// is fanned.
std::vector<std::array<size_t, 3>> triangulatePolygon(const std::vector<Point2>& polygon);
