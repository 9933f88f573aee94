#pragma once

#include <cmath>
#include <cstddef>

#include "math/plane.h"
#include "math/vec3.h"

// The mean direction of a set of faces' plane normals, for a frame about one
// normal (a box or a disk turned to a patch of surface).
class NormalMean {
public:
    void add(const Plane& p)
    {
        sum_ += Vec3d(p.a, p.b, p.c);
        ++count_;
    }

    // The mean as a unit vector; false when the normals cancel to less than
    // half their count: they then face too many ways for such a frame to be
    // of use.
    bool unit(Vec3d& out) const
    {
        const double l = length(sum_);
        if (!(l > 0.5 * static_cast<double>(count_)) || !std::isfinite(l))
            return false;
        out = sum_ / l;
        return true;
    }

private:
    Vec3d sum_;
    std::size_t count_ = 0;
};
