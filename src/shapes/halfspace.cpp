#include "shapes/halfspace.h"

#include <cmath>

std::vector<PolygonSolid::Polygon> halfSpaceSurface(const Vec3d& normalIn, double distance, double halfSize)
{
    const Vec3d n = normalize(normalIn);
    // Two directions in the plane, u x v = n, so the square winds outward.
    const Vec3d helper = std::fabs(n.x) < 0.9 ? Vec3d(1, 0, 0) : Vec3d(0, 1, 0);
    const Vec3d u = normalize(cross(helper, n));
    const Vec3d v = cross(n, u);
    const Vec3d centre = n * distance;
    PolygonSolid::Polygon square{centre + (u + v) * -halfSize, centre + (u - v) * halfSize,
                                 centre + (u + v) * halfSize, centre + (v - u) * halfSize};
    return {square};
}
