#include "face/facedisk.h"

#include <algorithm>
#include <cmath>

#include "math/boxplane.h"

namespace {

// A distance in double is off by far less than ROUNDING times the sum of
// its terms' magnitudes.
constexpr double ROUNDING = 1e-12;

// Newell's normal of a polygon, as a unit vector; false for fewer than three
// vertices or no area. Any direction would keep the disk's test safe, since
// the spreads are measured along the one given; the polygon's own gives the
// thinnest disk.
bool newellAxis(const std::vector<Vertex>& vertices, double axis[3])
{
    const std::size_t count = vertices.size();
    if (count < 3)
        return false;
    double n[3] = {0.0, 0.0, 0.0};
    for (std::size_t i = 0; i < count; ++i) {
        const Vertex& p = vertices[i];
        const Vertex& q = vertices[i + 1 == count ? 0 : i + 1];
        n[0] += (double(p.y) - q.y) * (double(p.z) + q.z);
        n[1] += (double(p.z) - q.z) * (double(p.x) + q.x);
        n[2] += (double(p.x) - q.x) * (double(p.y) + q.y);
    }
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(length > 0.0) || !std::isfinite(length))
        return false;
    for (int c = 0; c < 3; ++c)
        axis[c] = n[c] / length;
    return true;
}

} // namespace

FaceDisk::FaceDisk(const double centre[3], const std::vector<Vertex>& vertices) noexcept
{
    double axis[3];
    if (!newellAxis(vertices, axis))
        return;
    *this = FaceDisk(centre, axis, [&](auto&& take) {
        for (const Vertex& v : vertices)
            take(v);
    });
}

void FaceDisk::spread(const Vertex& v, double& across2) noexcept
{
    const double w[3] = {v.x - centre_[0], v.y - centre_[1], v.z - centre_[2]};
    const double h = w[0] * normal_[0] + w[1] * normal_[1] + w[2] * normal_[2];
    along_ = std::max(along_, std::fabs(h));
    const double u[3] = {w[0] - h * normal_[0], w[1] - h * normal_[1], w[2] - h * normal_[2]};
    across2 = std::max(across2, u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
}

void FaceDisk::finish(double across2) noexcept
{
    across_ = std::sqrt(across2);
    usable_ = std::isfinite(along_) && std::isfinite(across_) && std::isfinite(centre_[0]) &&
              std::isfinite(centre_[1]) && std::isfinite(centre_[2]) && std::isfinite(normal_[0]) &&
              std::isfinite(normal_[1]) && std::isfinite(normal_[2]);
}

int FaceDisk::side(const Plane& plane, double threshold) const noexcept
{
    if (!usable_)
        return 0;
    const double a = plane.a;
    const double b = plane.b;
    const double c = plane.c;
    const double d = plane.d;
    const double centre = a * centre_[0] + b * centre_[1] + c * centre_[2] + d;
    const double nn = a * a + b * b + c * c;
    const double nLength = std::sqrt(nn);
    const double nm = a * normal_[0] + b * normal_[1] + c * normal_[2];
    // The plane normal's part across the disk's axis, widened for the
    // cancellation when the two are nearly parallel.
    const double acrossNormal = std::sqrt(std::max(0.0, nn - nm * nm)) + 1e-7 * nLength;
    const double spread = along_ + across_;
    const double offset = (std::fabs(nm) * along_ + acrossNormal * across_) * (1.0 + 1e-9) + 1e-9 * nLength * spread;
    // Every vertex's computed distance: within offset of the exact distance
    // from the centre, and within the rounding of its own terms.
    const double magnitude = std::fabs(a * centre_[0]) + std::fabs(b * centre_[1]) + std::fabs(c * centre_[2]) +
                             std::fabs(d) + (std::fabs(a) + std::fabs(b) + std::fabs(c)) * spread;
    return math::sideBeyond(centre, offset + ROUNDING * magnitude, threshold);
}
