/*
 * Sets up an orthographic view once, in the constructor, and then maps points through it. The
 * constructor derives three perpendicular unit axes, centres on the box and picks a single scale
 * for both picture axes, so proportions are kept. project changes nothing and only reads those
 * stored values.
 */
#include "preview/previewcamera.h"

#include <algorithm>
#include <cmath>

namespace {

using V = std::array<double, 3>;

V normalized(V v)
{
    const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / n, v[1] / n, v[2] / n};
}

V cross(const V& a, const V& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

constexpr double MARGIN = 0.08; // of each side

} // namespace

PreviewCamera::PreviewCamera(const std::array<float, 3>& low, const std::array<float, 3>& high, int width,
                             int height)
{
    // Towards the viewer: right (+x), up (+y) and in front (-z).
    back_ = normalized({1.0, 0.85, -1.3});
    const V forward{-back_[0], -back_[1], -back_[2]};
    right_ = normalized(cross({0, 1, 0}, forward));
    // Forward and right_ are perpendicular unit vectors, so this product already has length 1.
    up_ = cross(forward, right_);
    for (int k = 0; k < 3; ++k)
        centre_[k] = (double(low[k]) + high[k]) / 2;

    double extentX = 0, extentY = 0;
    for (int corner = 0; corner < 8; ++corner) {
        const V p{(corner & 1 ? high[0] : low[0]) - centre_[0], (corner & 2 ? high[1] : low[1]) - centre_[1],
                  (corner & 4 ? high[2] : low[2]) - centre_[2]};
        // Corners taken from the centre lie in opposite pairs, so the largest absolute value
        // covers both sides.
        extentX = std::max(extentX, std::abs(dot(p, right_)));
        extentY = std::max(extentY, std::abs(dot(p, up_)));
    }
    halfWidth_ = width / 2.0;
    halfHeight_ = height / 2.0;
    const double sx = extentX > 0 ? halfWidth_ * (1 - 2 * MARGIN) / extentX : 1e300;
    const double sy = extentY > 0 ? halfHeight_ * (1 - 2 * MARGIN) / extentY : 1e300;
    scale_ = std::min(sx, sy);
    // Both scales stay at 1e300 only when the box projects to a single point.
    if (!(scale_ < 1e300))
        scale_ = 1;
}

ScreenPoint PreviewCamera::project(const std::array<float, 3>& p) const
{
    const V d{p[0] - centre_[0], p[1] - centre_[1], p[2] - centre_[2]};
    // Picture y grows downwards, hence the minus before up_.
    return {halfWidth_ + scale_ * dot(d, right_), halfHeight_ - scale_ * dot(d, up_), -dot(d, back_)};
}
