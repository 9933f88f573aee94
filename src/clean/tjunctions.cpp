// T-junction removal. The tree cuts a face where another plane crosses it, so
// one side of a crease may hold a vertex that the other side's longer edge
// passes through. Edges that have a reversed twin are already matched; for
// the others a uniform grid over the positions (cells about a typical edge
// wide) finds the positions within the tolerance of the open segment, and
// they are inserted in order along it. Where two crossings fall within the
// tolerance of each other, a corner of another face may lie that close to a
// crease without being on it; put on the edge next to a corner it is already
// joined to both ways, it made that short edge's third use (one way twice).
// There a position is inserted only where the other side runs back along the
// segment through it: an edge without a twin comes in from further along,
// and one leaves towards the start.

#include "clean/tjunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "math/mathutil.h"
#include "util/parallelwork.h"

namespace {

// Polygons done together, on one core.
constexpr std::size_t BLOCK_POLYGONS = 1024;

std::uint64_t edgeKey(std::int32_t a, std::int32_t b)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

class PositionGrid {
public:
    // Cells about as wide as a typical edge: one or two positions each,
    // however the surface is spread (a small model on a large ground plate
    // would otherwise crowd into a few cells of a grid sized by the whole).
    PositionGrid(const std::vector<Vec3>& positions, double typicalEdge) : positions_(positions)
    {
        Vec3d lo(1e300, 1e300, 1e300), hi(-1e300, -1e300, -1e300);
        for (const Vec3& p : positions) {
            lo = Vec3d(std::min<double>(lo.x, p.x), std::min<double>(lo.y, p.y), std::min<double>(lo.z, p.z));
            hi = Vec3d(std::max<double>(hi.x, p.x), std::max<double>(hi.y, p.y), std::max<double>(hi.z, p.z));
        }
        origin_ = lo;
        const double extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z, 1e-30});
        // Cell keys hold 2^21 cells per side.
        cell_ = std::max(typicalEdge, extent / 2e6);
        for (std::size_t i = 0; i < positions.size(); ++i)
            cells_[key(cellOf(positions[i].x, 0), cellOf(positions[i].y, 1), cellOf(positions[i].z, 2))]
                .push_back(static_cast<std::int32_t>(i));
    }

    // Calls visit(index) for every position in the cells the box touches.
    template <class Visit>
    void forEachNear(const Vec3d& lo, const Vec3d& hi, Visit&& visit) const
    {
        const std::int64_t x0 = cellOf(lo.x, 0), x1 = cellOf(hi.x, 0);
        const std::int64_t y0 = cellOf(lo.y, 1), y1 = cellOf(hi.y, 1);
        const std::int64_t z0 = cellOf(lo.z, 2), z1 = cellOf(hi.z, 2);
        // A long slanted segment's box covers more cells than there are
        // positions: then looking at every position is cheaper.
        const double cells = static_cast<double>(x1 - x0 + 1) * static_cast<double>(y1 - y0 + 1) *
                             static_cast<double>(z1 - z0 + 1);
        if (cells > static_cast<double>(positions_.size())) {
            for (std::size_t i = 0; i < positions_.size(); ++i)
                visit(static_cast<std::int32_t>(i));
            return;
        }
        for (std::int64_t x = x0; x <= x1; ++x)
            for (std::int64_t y = y0; y <= y1; ++y)
                for (std::int64_t z = z0; z <= z1; ++z) {
                    const auto it = cells_.find(key(x, y, z));
                    if (it == cells_.end())
                        continue;
                    for (std::int32_t i : it->second)
                        visit(i);
                }
    }

private:
    std::int64_t cellOf(double v, int axis) const
    {
        const double o = axis == 0 ? origin_.x : (axis == 1 ? origin_.y : origin_.z);
        // Clamped, so that a box far beyond the positions (or a NaN) still
        // makes a cell number.
        const double c = std::floor((v - o) / cell_);
        return c >= -CELL_LIMIT && c <= CELL_LIMIT ? static_cast<std::int64_t>(c)
                                                   : static_cast<std::int64_t>(c > 0 ? CELL_LIMIT : -CELL_LIMIT);
    }
    static std::uint64_t key(std::int64_t x, std::int64_t y, std::int64_t z)
    {
        return (static_cast<std::uint64_t>(x & 0x1fffff) << 42) | (static_cast<std::uint64_t>(y & 0x1fffff) << 21) |
               static_cast<std::uint64_t>(z & 0x1fffff);
    }

    static constexpr double CELL_LIMIT = 1099511627776.0; // 2^40

    const std::vector<Vec3>& positions_;
    Vec3d origin_;
    double cell_ = 1.0;
    std::unordered_map<std::uint64_t, std::vector<std::int32_t>> cells_;
};

// Distance within which a position counts as lying on an edge: a few times
// the welding tolerance at the edge's scale.
double onEdgeTolerance(const Vec3d& a, const Vec3d& b)
{
    const double scale = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z), std::fabs(b.x),
                                   std::fabs(b.y), std::fabs(b.z)});
    return 8.0 * math::EPSILON * (scale + 1.0);
}

// The median length of the polygons' edges, from at most about 65,536 of
// them taken at even steps; 0 without edges.
double medianEdgeLength(const PlanarPolygons& polygons)
{
    const std::size_t corners = polygons.loops.size();
    const std::size_t step = std::max<std::size_t>(1, corners / 65536);
    std::vector<double> lengths;
    lengths.reserve(corners / step + 1);
    for (std::size_t i = 0; i < polygons.polygonCount(); ++i) {
        const auto loop = polygons.polygon(i);
        for (std::size_t k = 0; k < loop.size(); ++k) {
            if ((polygons.starts[i] + k) % step != 0)
                continue;
            const Vec3d d = Vec3d(polygons.positions[loop[(k + 1) % loop.size()]]) - Vec3d(polygons.positions[loop[k]]);
            lengths.push_back(std::sqrt(dot(d, d)));
        }
    }
    if (lengths.empty())
        return 0.0;
    const auto middle = lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2);
    std::nth_element(lengths.begin(), middle, lengths.end());
    return *middle;
}

// Per position, the positions its edges lead to and come from.
class EdgeStars {
public:
    explicit EdgeStars(const PlanarPolygons& polygons)
        : outStart_(polygons.positions.size() + 1, 0), inStart_(polygons.positions.size() + 1, 0)
    {
        const auto forEdge = [&](auto&& visit) {
            for (std::size_t i = 0; i < polygons.polygonCount(); ++i) {
                const auto loop = polygons.polygon(i);
                for (std::size_t k = 0; k < loop.size(); ++k)
                    visit(loop[k], loop[(k + 1) % loop.size()]);
            }
        };
        forEdge([&](std::int32_t a, std::int32_t b) {
            ++outStart_[a + 1];
            ++inStart_[b + 1];
        });
        for (std::size_t v = 1; v < outStart_.size(); ++v) {
            outStart_[v] += outStart_[v - 1];
            inStart_[v] += inStart_[v - 1];
        }
        outTo_.resize(outStart_.back());
        inFrom_.resize(inStart_.back());
        std::vector<std::uint32_t> outAt(outStart_.begin(), outStart_.end() - 1);
        std::vector<std::uint32_t> inAt(inStart_.begin(), inStart_.end() - 1);
        forEdge([&](std::int32_t a, std::int32_t b) {
            outTo_[outAt[a]++] = b;
            inFrom_[inAt[b]++] = a;
        });
    }

    std::span<const std::int32_t> leadingTo(std::int32_t v) const
    {
        return {outTo_.data() + outStart_[v], outTo_.data() + outStart_[v + 1]};
    }
    std::span<const std::int32_t> comingFrom(std::int32_t v) const
    {
        return {inFrom_.data() + inStart_[v], inFrom_.data() + inStart_[v + 1]};
    }

private:
    std::vector<std::uint32_t> outStart_, inStart_;
    std::vector<std::int32_t> outTo_, inFrom_;
};

} // namespace

std::size_t splitAtTJunctions(PlanarPolygons& polygons)
{
    std::unordered_set<std::uint64_t> edges;
    edges.reserve(polygons.loops.size() * 2);
    for (std::size_t i = 0; i < polygons.polygonCount(); ++i) {
        const auto loop = polygons.polygon(i);
        for (std::size_t k = 0; k < loop.size(); ++k)
            edges.insert(edgeKey(loop[k], loop[(k + 1) % loop.size()]));
    }
    const EdgeStars stars(polygons);
    const auto has = [&edges](std::int32_t p, std::int32_t q) { return edges.count(edgeKey(p, q)) != 0; };
    const auto joined = [&has](std::int32_t p, std::int32_t q) { return has(p, q) && has(q, p); };
    // Whether the other side runs back along the segment through j: an edge
    // without a twin comes into j from further along and one leaves it
    // towards the start (along: a position's parameter, NaN off the line).
    const auto runsBackThrough = [&](std::int32_t j, double t, const auto& along) {
        const auto back = stars.leadingTo(j);
        const auto ahead = stars.comingFrom(j);
        return std::any_of(back.begin(), back.end(), [&](std::int32_t w) { return along(w) < t && !has(w, j); }) &&
               std::any_of(ahead.begin(), ahead.end(), [&](std::int32_t w) { return along(w) > t && !has(j, w); });
    };

    const PositionGrid grid(polygons.positions, medianEdgeLength(polygons));
    // Polygons are independent: they are done in blocks (on all cores when
    // many), each block's loops joined in polygon order.
    struct Block {
        std::vector<std::int32_t> loops;
        std::vector<std::uint32_t> lengths;
        std::size_t inserted = 0;
    };
    const std::size_t count = polygons.polygonCount();
    std::vector<Block> blocks((count + BLOCK_POLYGONS - 1) / BLOCK_POLYGONS);
    const auto doBlock = [&](std::size_t b) {
        Block& block = blocks[b];
        std::vector<std::pair<double, std::int32_t>> onEdge;
        std::vector<std::int32_t> kept;
        for (std::size_t i = b * BLOCK_POLYGONS; i < std::min(count, (b + 1) * BLOCK_POLYGONS); ++i) {
            const auto loop = polygons.polygon(i);
            const std::size_t before = block.loops.size();
            for (std::size_t k = 0; k < loop.size(); ++k) {
                const std::int32_t ia = loop[k];
                const std::int32_t ib = loop[(k + 1) % loop.size()];
                block.loops.push_back(ia);
                if (edges.count(edgeKey(ib, ia)) != 0)
                    continue;
                const Vec3d a(polygons.positions[ia]);
                const Vec3d b(polygons.positions[ib]);
                const Vec3d d = b - a;
                const double len2 = dot(d, d);
                const double tol = onEdgeTolerance(a, b);
                if (!(len2 > 4.0 * tol * tol))
                    continue;
                const double len = std::sqrt(len2);
                onEdge.clear();
                const Vec3d lo(std::min(a.x, b.x) - tol, std::min(a.y, b.y) - tol, std::min(a.z, b.z) - tol);
                const Vec3d hi(std::max(a.x, b.x) + tol, std::max(a.y, b.y) + tol, std::max(a.z, b.z) + tol);
                // The parameter along the segment of a position within the
                // tolerance of its line, or NaN.
                const auto along = [&](std::int32_t j) {
                    const Vec3d p(polygons.positions[j]);
                    const double t = dot(p - a, d) / len2;
                    const Vec3d off = p - a - d * t;
                    return dot(off, off) <= tol * tol ? t : std::nan("");
                };
                grid.forEachNear(lo, hi, [&](std::int32_t j) {
                    if (j == ia || j == ib)
                        return;
                    const double t = along(j);
                    if (t * len > tol && (1.0 - t) * len > tol)
                        onEdge.emplace_back(t, j);
                });
                std::sort(onEdge.begin(), onEdge.end());
                // A position next to one it is already joined to both ways
                // is left out unless the other side runs back through it.
                kept.clear();
                for (std::size_t n = 0; n < onEdge.size(); ++n) {
                    const std::int32_t j = onEdge[n].second;
                    const std::int32_t prev = n == 0 ? ia : onEdge[n - 1].second;
                    const std::int32_t next = n + 1 == onEdge.size() ? ib : onEdge[n + 1].second;
                    if ((joined(prev, j) || joined(j, next)) && !runsBackThrough(j, onEdge[n].first, along))
                        continue;
                    kept.push_back(j);
                }
                block.loops.insert(block.loops.end(), kept.begin(), kept.end());
                block.inserted += kept.size();
            }
            block.lengths.push_back(static_cast<std::uint32_t>(block.loops.size() - before));
        }
    };
    forStretches(blocks.size(), 2, [&](std::size_t begin, std::size_t end) {
        for (std::size_t b = begin; b < end; ++b)
            doBlock(b);
    });

    std::vector<std::uint32_t> starts{0};
    starts.reserve(count + 1);
    std::vector<std::int32_t> loops;
    loops.reserve(polygons.loops.size());
    std::size_t inserted = 0;
    for (const Block& block : blocks) {
        loops.insert(loops.end(), block.loops.begin(), block.loops.end());
        for (const std::uint32_t n : block.lengths)
            starts.push_back(starts.back() + n);
        inserted += block.inserted;
    }
    polygons.starts.swap(starts);
    polygons.loops.swap(loops);
    return inserted;
}
