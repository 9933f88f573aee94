#pragma once

// Coordinates in a plane: the components along two unit directions of the
// plane that, with its normal, form a right-handed frame, so a loop
// counter-clockwise seen from the normal's side stays counter-clockwise.
// Positions that lie a little off the plane still land apart unless they
// differ only along the normal.

#include <array>
#include <cmath>

#include "math/plane.h"
#include "math/vec3.h"

class PlaneProjection {
public:
    explicit PlaneProjection(const Plane& plane)
    {
        const Vec3d n = normalize(Vec3d(plane.a, plane.b, plane.c));
        const Vec3d axis = std::fabs(n.x) < 0.6 ? Vec3d(1, 0, 0) : (std::fabs(n.y) < 0.6 ? Vec3d(0, 1, 0) : Vec3d(0, 0, 1));
        u_ = normalize(cross(axis, n));
        v_ = cross(n, u_);
    }

    std::array<double, 2> operator()(const Vec3& p) const
    {
        const Vec3d q(p);
        return {dot(q, u_), dot(q, v_)};
    }

private:
    Vec3d u_;
    Vec3d v_;
};
