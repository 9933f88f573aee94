#pragma once

#include <vector>

#include "shapes/polygonsolid.h"

// The half-space dot(normal, p) <= distance * |normal| (the side the normal
// points away from) as one square face of the given half-size on its plane:
// the tree built from that face alone is the exact half-space, the square
// only gives merges a face to cut. Needs a non-zero normal.
std::vector<PolygonSolid::Polygon> halfSpaceSurface(const Vec3d& normal, double distance, double halfSize);
