#pragma once

#include <vector>

#include "shapes/polygonsolid.h"

// The torus around the Y axis with the given major and minor radii: `segments`
// steps around the axis times `segments` around the tube, each face a planar
// trapezoid. Needs 0 < minor < major and segments >= 3.
std::vector<PolygonSolid::Polygon> torusSurface(double major, double minor, int segments);
