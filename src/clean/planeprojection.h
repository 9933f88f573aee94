#pragma once

// Drops the axis a plane's normal is most aligned with, keeping the other two
// in an order that leaves counter-clockwise (seen from the normal's side)
// counter-clockwise in the projection.

#include <array>
#include <cmath>

#include "math/plane.h"
#include "math/vec3.h"

class PlaneProjection {
public:
    explicit PlaneProjection(const Plane& plane)
    {
        const double n[3] = {plane.a, plane.b, plane.c};
        int k = 0;
        if (std::fabs(n[1]) > std::fabs(n[k]))
            k = 1;
        if (std::fabs(n[2]) > std::fabs(n[k]))
            k = 2;
        u_ = (k + 1) % 3;
        v_ = (k + 2) % 3;
        if (n[k] < 0)
            std::swap(u_, v_);
    }

    std::array<double, 2> operator()(const Vec3& p) const { return {p[u_], p[v_]}; }

private:
    int u_ = 0;
    int v_ = 1;
};
