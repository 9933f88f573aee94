#pragma once

#include <vector>

#include "shapes/polygonsolid.h"

struct Point2 {
    double a = 0.0; // radius (revolution) or x (prism)
    double b = 0.0; // height (revolution) or z (prism)
};

// Signed area of a closed polygon (positive counter-clockwise).
double signedArea(const std::vector<Point2>& polygon);

// The solid swept by a closed profile in the (radius, height) half-plane
// turned about the Y axis in `segments` steps (angle t at radius r is
// (r cos t, y, r sin t)). The profile may wind either way; corners on the
// axis give triangles. Radii must not be negative.
std::vector<PolygonSolid::Polygon> revolutionSurface(const std::vector<Point2>& profile, int segments);
