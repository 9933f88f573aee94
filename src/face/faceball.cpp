#include "face/faceball.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "math/boxplane.h"
#include "math/mathutil.h"

namespace {

// math::sign calls x positive when x > EPSILON * (|x| + 1), that is from
// EPSILON / (1 - EPSILON) on; the margin covers the rounding of that test.
constexpr double SIDE_THRESHOLD = math::EPSILON / (1.0 - math::EPSILON) * (1.0 + 1e-9) + 1e-300;

// Relative allowance for the rounding of a distance in double (a few units
// in the last place of the sum of the terms' magnitudes), taken very large.
constexpr double ROUNDING = 1e-12;

// Below this many vertices the ball is nearly as tight as a disk, and the
// vertex loop is short anyway.
constexpr std::size_t DISK_VERTICES = 32;

} // namespace

FaceBall::FaceBall(const FaceBall& other) noexcept
{
    if (!other.known_.load(std::memory_order_acquire))
        return;
    x_.store(other.x_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    y_.store(other.y_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    z_.store(other.z_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    radius_.store(other.radius_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    known_.store(true, std::memory_order_release);
}

FaceBall::~FaceBall() { delete disk_.load(std::memory_order_acquire); }

void FaceBall::forget() noexcept
{
    known_.store(false, std::memory_order_relaxed);
    delete disk_.exchange(nullptr, std::memory_order_acq_rel);
}

int FaceBall::diskSide(const Plane& plane, const std::vector<Vertex>& vertices) const noexcept
{
    const FaceDisk* known = disk_.load(std::memory_order_acquire);
    if (known == nullptr) {
        // The ball is known here; its centre serves the disk as well.
        const double centre[3] = {x_.load(std::memory_order_relaxed), y_.load(std::memory_order_relaxed),
                                  z_.load(std::memory_order_relaxed)};
        const FaceDisk* fresh = new (std::nothrow) FaceDisk(centre, vertices);
        if (fresh == nullptr)
            return 0; // the vertex loop decides, as without a disk
        if (disk_.compare_exchange_strong(known, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
            known = fresh;
        else
            delete fresh; // another thread was first, with the same disk
    }
    return known->side(plane, SIDE_THRESHOLD);
}

void FaceBall::find(const std::vector<Vertex>& vertices) const noexcept
{
    double lo[3] = {INFINITY, INFINITY, INFINITY};
    double hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (const Vertex& v : vertices) {
        const double p[3] = {v.x, v.y, v.z};
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::min(lo[c], p[c]);
            hi[c] = std::max(hi[c], p[c]);
        }
    }
    // The centre is kept in float; the radius is measured from that very
    // point and rounded up, so every vertex lies within it.
    const float cx = static_cast<float>(0.5 * (lo[0] + hi[0]));
    const float cy = static_cast<float>(0.5 * (lo[1] + hi[1]));
    const float cz = static_cast<float>(0.5 * (lo[2] + hi[2]));
    double r2 = 0.0;
    for (const Vertex& v : vertices) {
        const double dx = double(v.x) - cx;
        const double dy = double(v.y) - cy;
        const double dz = double(v.z) - cz;
        r2 = std::max(r2, dx * dx + dy * dy + dz * dz);
    }
    float r = static_cast<float>(std::sqrt(r2) * (1.0 + 1e-9));
    r = std::nextafter(r, std::numeric_limits<float>::infinity());
    x_.store(cx, std::memory_order_relaxed);
    y_.store(cy, std::memory_order_relaxed);
    z_.store(cz, std::memory_order_relaxed);
    radius_.store(r, std::memory_order_relaxed);
    known_.store(true, std::memory_order_release);
}

int FaceBall::side(const Plane& plane, const std::vector<Vertex>& vertices) const noexcept
{
    if (vertices.empty())
        return 0;
    if (!known_.load(std::memory_order_acquire))
        find(vertices);
    const double cx = x_.load(std::memory_order_relaxed);
    const double cy = y_.load(std::memory_order_relaxed);
    const double cz = z_.load(std::memory_order_relaxed);
    const double r = radius_.load(std::memory_order_relaxed);
    const double a = plane.a;
    const double b = plane.b;
    const double c = plane.c;
    const double d = plane.d;
    const double centre = a * cx + b * cy + c * cz + d;
    const double normal = std::sqrt(a * a + b * b + c * c) * (1.0 + ROUNDING);
    // Every vertex's distance, as computed, lies within reach of the centre's.
    const double magnitude = std::fabs(a * cx) + std::fabs(b * cy) + std::fabs(c * cz) + std::fabs(d) + normal * r;
    const double reach = normal * r + ROUNDING * magnitude;
    if (!std::isfinite(centre) || !std::isfinite(reach))
        return 0;
    if (const int s = math::sideBeyond(centre, reach, SIDE_THRESHOLD); s != 0)
        return s;
    if (vertices.size() < DISK_VERTICES)
        return 0;
    return diskSide(plane, vertices);
}
