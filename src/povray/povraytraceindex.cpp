// Ray queries against a solid's boundary. Each face is a convex polygon, so a
// hit is a crossing of its plane that lies on the inner side of every edge.
// The faces sit in a bounding-volume tree (split at the median of the longest
// axis of their box centres); a ray walks the boxes it enters, nearer side
// first, and skips every box it enters beyond the best hit so far. Boxes are
// padded well beyond the tolerance of the edge test, and ties go to the first
// face, so the answer is that of testing every face in order.
#include "povray/povraytraceindex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr std::uint32_t LEAF_SIZE = 4;

Vec3d lower(const Vec3d& a, const Vec3d& b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vec3d upper(const Vec3d& a, const Vec3d& b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
double axis(const Vec3d& p, int i) { return i == 0 ? p.x : i == 1 ? p.y : p.z; }

} // namespace

PovrayTraceIndex::PovrayTraceIndex(const FaceList& faces)
{
    if (!faces)
        return;
    for (const Face& f : *faces) {
        const auto& v = f->vertices();
        if (v.size() < 3)
            continue;
        Polygon p;
        for (const Vertex& vertex : v)
            p.corners.emplace_back(vertex.position());
        const std::size_t n = p.corners.size();
        p.lo = p.hi = p.corners[0];
        for (std::size_t i = 0; i < n; ++i) { // Newell's normal
            const Vec3d& a = p.corners[i];
            const Vec3d& b = p.corners[(i + 1) % n];
            p.normal.x += (a.y - b.y) * (a.z + b.z);
            p.normal.y += (a.z - b.z) * (a.x + b.x);
            p.normal.z += (a.x - b.x) * (a.y + b.y);
            p.lo = lower(p.lo, a);
            p.hi = upper(p.hi, a);
        }
        // Hits are accepted a hair outside the edges: pad well beyond that.
        const double scale = std::max({std::fabs(p.lo.x), std::fabs(p.lo.y), std::fabs(p.lo.z), std::fabs(p.hi.x),
                                       std::fabs(p.hi.y), std::fabs(p.hi.z), 1.0});
        const Vec3d pad(scale * 1e-7, scale * 1e-7, scale * 1e-7);
        p.lo = p.lo - pad;
        p.hi = p.hi + pad;
        polygons_.push_back(std::move(p));
    }
    order_.resize(polygons_.size());
    for (std::uint32_t i = 0; i < order_.size(); ++i)
        order_[i] = i;
    if (!polygons_.empty())
        build(0, static_cast<std::uint32_t>(polygons_.size()));
}

std::uint32_t PovrayTraceIndex::build(std::uint32_t begin, std::uint32_t end)
{
    const std::uint32_t index = static_cast<std::uint32_t>(nodes_.size());
    nodes_.emplace_back();
    Vec3d lo = polygons_[order_[begin]].lo, hi = polygons_[order_[begin]].hi;
    Vec3d clo = (lo + hi) * 0.5, chi = clo;
    for (std::uint32_t i = begin; i < end; ++i) {
        const Polygon& p = polygons_[order_[i]];
        lo = lower(lo, p.lo);
        hi = upper(hi, p.hi);
        const Vec3d c = (p.lo + p.hi) * 0.5;
        clo = lower(clo, c);
        chi = upper(chi, c);
    }
    nodes_[index].lo = lo;
    nodes_[index].hi = hi;
    if (end - begin <= LEAF_SIZE) {
        nodes_[index].first = begin;
        nodes_[index].count = end - begin;
        return index;
    }
    const Vec3d extent = chi - clo;
    const int along = extent.x >= extent.y && extent.x >= extent.z ? 0 : extent.y >= extent.z ? 1 : 2;
    const std::uint32_t mid = begin + (end - begin) / 2;
    std::nth_element(order_.begin() + begin, order_.begin() + mid, order_.begin() + end,
                     [&](std::uint32_t a, std::uint32_t b) {
                         const double ca = axis(polygons_[a].lo, along) + axis(polygons_[a].hi, along);
                         const double cb = axis(polygons_[b].lo, along) + axis(polygons_[b].hi, along);
                         return ca < cb || (ca == cb && a < b);
                     });
    const std::uint32_t left = build(begin, mid);
    const std::uint32_t right = build(mid, end);
    nodes_[index].first = left;
    nodes_[index].right = right;
    return index;
}

double PovrayTraceIndex::enter(const Node& node, const Vec3d& start, const Vec3d& dir)
{
    double tNear = -std::numeric_limits<double>::infinity();
    double tFar = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 3; ++i) {
        const double o = axis(start, i), d = axis(dir, i), lo = axis(node.lo, i), hi = axis(node.hi, i);
        if (d == 0.0) {
            if (o < lo || o > hi)
                return std::numeric_limits<double>::infinity();
            continue;
        }
        double t1 = (lo - o) / d, t2 = (hi - o) / d;
        if (t1 > t2)
            std::swap(t1, t2);
        tNear = std::max(tNear, t1);
        tFar = std::min(tFar, t2);
    }
    if (!(tNear <= tFar) || !(tFar > 0.0))
        return std::numeric_limits<double>::infinity();
    return tNear;
}

PovrayTraceIndex::Hit PovrayTraceIndex::nearest(const Vec3d& start, const Vec3d& dir) const
{
    Hit hit;
    if (nodes_.empty())
        return hit;
    double best = std::numeric_limits<double>::infinity();
    std::uint32_t bestFace = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> stack{0};
    while (!stack.empty()) {
        const Node& node = nodes_[stack.back()];
        stack.pop_back();
        if (node.count == 0) {
            const double tl = enter(nodes_[node.first], start, dir);
            const double tr = enter(nodes_[node.right], start, dir);
            // Pushed far first, so the near box is walked first.
            const bool leftNear = tl <= tr;
            for (const auto& [t, child] : {leftNear ? std::pair(tr, node.right) : std::pair(tl, node.first),
                                           leftNear ? std::pair(tl, node.first) : std::pair(tr, node.right)})
                if (t <= best && t != std::numeric_limits<double>::infinity()) // a missed box is infinitely far
                    stack.push_back(child);
            continue;
        }
        for (std::uint32_t k = node.first; k < node.first + node.count; ++k) {
            const std::uint32_t faceIndex = order_[k];
            const Polygon& p = polygons_[faceIndex];
            const Vec3d& n = p.normal;
            const double denom = dot(n, dir);
            if (denom == 0.0)
                continue;
            const double t = dot(n, p.corners[0] - start) / denom;
            if (!(t > 1e-9) || t > best || (t == best && faceIndex > bestFace))
                continue;
            const Vec3d at = start + dir * t;
            bool within = true;
            const std::size_t count = p.corners.size();
            for (std::size_t i = 0; i < count && within; ++i) {
                const Vec3d& a = p.corners[i];
                const Vec3d& b = p.corners[(i + 1) % count];
                within = dot(cross(b - a, at - a), n) >= -1e-12 * dot(n, n);
            }
            if (!within)
                continue;
            best = t;
            bestFace = faceIndex;
            hit.found = true;
            hit.point = at;
            hit.normal = normalize(n);
        }
    }
    return hit;
}
