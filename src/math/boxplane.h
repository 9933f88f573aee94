#pragma once

#include <algorithm>
#include <cmath>

#include "math/bounds.h"
#include "math/plane.h"

// Where a box lies against a plane, for skipping exact per-vertex tests.
namespace math {

// Distances below this are on the negative side by any vertex test, and
// those above its negation on the positive side: the tolerance is 7.6e-6
// near 0 and only grows with the distance.
inline constexpr double CLEARLY_OFF_PLANE = 1e-5;

// The largest and the smallest distance (as Plane::distance computes it in
// double) over the box, widened by a bound on the rounding of any such
// distance; NaN for a box that is not finite.
inline void boxDistanceRange(const Bounds& b, const Plane& p, double& lowest, double& highest)
{
    const double d = p.d;
    double hi = d;
    double lo = d;
    double magnitude = std::fabs(d);
    const float n[3] = {p.a, p.b, p.c};
    for (int k = 0; k < 3; ++k) {
        const double l = static_cast<double>(n[k]) * b.min[k];
        const double h = static_cast<double>(n[k]) * b.max[k];
        hi += std::max(l, h);
        lo += std::min(l, h);
        magnitude += std::max(std::fabs(l), std::fabs(h));
    }
    const double slack = 1e-12 * magnitude;
    lowest = lo - slack;
    highest = hi + slack;
}

// -1 when every point of the box is clearly behind the plane, +1 when every
// point is clearly in front of it, 0 otherwise (also for an empty or a
// non-finite box).
// +1 or -1 when every value within reach of centre lies beyond the threshold
// on that side, 0 otherwise (also when either is not finite).
inline int sideBeyond(double centre, double reach, double threshold)
{
    if (!std::isfinite(centre) || !std::isfinite(reach))
        return 0;
    if (centre - reach > threshold)
        return 1;
    if (centre + reach < -threshold)
        return -1;
    return 0;
}

inline int clearSide(const Bounds& b, const Plane& p)
{
    if (b.isEmpty())
        return 0;
    double lowest = 0.0;
    double highest = 0.0;
    boxDistanceRange(b, p, lowest, highest);
    if (highest < -CLEARLY_OFF_PLANE)
        return -1;
    if (lowest > CLEARLY_OFF_PLANE)
        return 1;
    return 0;
}

} // namespace math
