// Rejoining fragments. The merge cuts a face into convex fragments wherever
// another tree's plane crosses it; after welding and T-junction removal two
// fragments of one plane meet along an edge they use in opposite directions.
// Such edges are inner edges: a union-find joins their polygons into regions,
// and the edges left over are the region's boundary, traced into loops. Where
// a region touches itself at a corner, the loop leaving that corner takes the
// first edge clockwise from the one it came in on, which keeps each loop
// simple. Corners where every loop runs straight on are then dropped.

#include "clean/coplanarregions.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>
#include <utility>

#include "clean/disjointsets.h"
#include "clean/planeprojection.h"
#include "math/mathutil.h"
#include "util/parallelsort.h"
#include "util/parallelwork.h"

namespace {

using disjointsets::findRoot;
using disjointsets::unite;

// Half-edges from which the twins are found on all cores, and regions from
// which their loops are.
constexpr std::size_t PARALLEL_EDGES = 16384;
constexpr std::size_t PARALLEL_REGIONS = 1024;

struct HalfEdge {
    std::int32_t from;
    std::int32_t to;
    std::int32_t polygon;
};

// Clockwise turn from the reversed incoming direction to the outgoing one, in
// (0, 2 pi]: going straight back counts as a full turn.
double clockwiseTurn(const std::array<double, 2>& back, const std::array<double, 2>& out)
{
    const double a = std::atan2(back[1], back[0]) - std::atan2(out[1], out[0]);
    double t = std::fmod(a, 2.0 * M_PI);
    if (t <= 0.0)
        t += 2.0 * M_PI;
    return t;
}

// Traces the boundary half-edges of one region (edges[i].from sorted) into loops.
void traceLoops(const std::vector<HalfEdge>& edges, const std::vector<Vec3>& positions,
                const Plane& plane, CoplanarRegion& region)
{
    const PlaneProjection project(plane);
    std::vector<bool> used(edges.size(), false);
    const auto outgoing = [&edges](std::int32_t v) {
        const auto lo = std::lower_bound(edges.begin(), edges.end(), v,
                                         [](const HalfEdge& e, std::int32_t x) { return e.from < x; });
        auto hi = lo;
        while (hi != edges.end() && hi->from == v)
            ++hi;
        return std::pair<std::size_t, std::size_t>(lo - edges.begin(), hi - edges.begin());
    };
    for (std::size_t first = 0; first < edges.size(); ++first) {
        if (used[first])
            continue;
        std::vector<std::int32_t> loop;
        std::size_t current = first;
        bool closed = false;
        for (std::size_t steps = 0; steps <= edges.size(); ++steps) {
            used[current] = true;
            loop.push_back(edges[current].from);
            const std::int32_t at = edges[current].to;
            const auto [lo, hi] = outgoing(at);
            std::size_t next = edges.size();
            if (hi - lo == 1) {
                next = lo;
            } else {
                const auto p = project(positions[at]);
                const auto q = project(positions[edges[current].from]);
                const std::array<double, 2> back{q[0] - p[0], q[1] - p[1]};
                double best = 10.0;
                for (std::size_t k = lo; k < hi; ++k) {
                    if (used[k] && k != first)
                        continue;
                    const auto r = project(positions[edges[k].to]);
                    const double turn = clockwiseTurn(back, {r[0] - p[0], r[1] - p[1]});
                    if (turn < best) {
                        best = turn;
                        next = k;
                    }
                }
            }
            if (next == first) {
                closed = true;
                break;
            }
            if (next == edges.size() || used[next])
                break;
            current = next;
        }
        if (!closed)
            region.closed = false;
        if (loop.size() >= 3)
            region.loops.push_back(std::move(loop));
    }
}

} // namespace

bool isStraight(const Vec3& before, const Vec3& at, const Vec3& after)
{
    const Vec3d p(before), v(at), q(after);
    const Vec3d pq = q - p;
    const double len = length(pq);
    const double scale = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}) + 1.0;
    return len > 0.0 && dot(v - p, q - v) > 0.0 && length(cross(pq, v - p)) / len <= 0.1 * math::EPSILON * scale;
}

std::vector<CoplanarRegion> findCoplanarRegions(const PlanarPolygons& polygons)
{
    std::vector<HalfEdge> halfEdges;
    halfEdges.reserve(polygons.loops.size());
    for (std::size_t i = 0; i < polygons.polygonCount(); ++i) {
        const auto loop = polygons.polygon(i);
        for (std::size_t k = 0; k < loop.size(); ++k)
            halfEdges.push_back({loop[k], loop[(k + 1) % loop.size()], static_cast<std::int32_t>(i)});
    }
    // Half-edges sorted by (from, to), so an edge and its twin are found by search.
    std::vector<std::int32_t> order(halfEdges.size());
    std::iota(order.begin(), order.end(), 0);
    const auto lessEdge = [&halfEdges](std::int32_t x, std::int32_t y) {
        const HalfEdge& a = halfEdges[x];
        const HalfEdge& b = halfEdges[y];
        return std::tie(a.from, a.to, x) < std::tie(b.from, b.to, y);
    };
    sortTotally(order.begin(), order.end(), lessEdge);
    const auto range = [&](std::int32_t from, std::int32_t to) {
        const auto lo = std::lower_bound(order.begin(), order.end(), 0, [&](std::int32_t e, int) {
            return std::tie(halfEdges[e].from, halfEdges[e].to) < std::tie(from, to);
        });
        auto hi = lo;
        while (hi != order.end() && halfEdges[*hi].from == from && halfEdges[*hi].to == to)
            ++hi;
        return std::pair(lo, hi);
    };

    // An inner edge's twin, found for every half-edge at once; the polygons
    // are then joined in edge order.
    std::vector<std::int32_t> twinOf(halfEdges.size(), -1);
    const auto findTwins = [&](std::size_t begin, std::size_t end) {
        for (std::size_t e = begin; e < end; ++e) {
            const HalfEdge& h = halfEdges[e];
            const auto [lo, hi] = range(h.from, h.to);
            const auto [tlo, thi] = range(h.to, h.from);
            if (hi - lo != 1 || thi - tlo != 1)
                continue;
            if (polygons.planeOf[h.polygon] == polygons.planeOf[halfEdges[*tlo].polygon])
                twinOf[e] = *tlo;
        }
    };
    forStretches(halfEdges.size(), PARALLEL_EDGES, findTwins);
    std::vector<std::int32_t> parent(polygons.polygonCount());
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<bool> inner(halfEdges.size(), false);
    for (std::size_t e = 0; e < halfEdges.size(); ++e) {
        if (twinOf[e] < 0)
            continue;
        inner[e] = true;
        unite(parent, halfEdges[e].polygon, halfEdges[static_cast<std::size_t>(twinOf[e])].polygon);
    }

    std::vector<std::int32_t> regionOf(polygons.polygonCount(), -1);
    std::vector<CoplanarRegion> regions;
    for (std::size_t i = 0; i < polygons.polygonCount(); ++i) {
        const std::int32_t root = findRoot(parent, static_cast<std::int32_t>(i));
        if (regionOf[root] < 0) {
            regionOf[root] = static_cast<std::int32_t>(regions.size());
            regions.emplace_back();
            regions.back().plane = polygons.planeOf[i];
        }
        regions[regionOf[root]].polygons.push_back(static_cast<std::int32_t>(i));
    }

    // Each region's loops are its own.
    const auto trace = [&](std::size_t begin, std::size_t end) {
        std::vector<HalfEdge> boundary;
        for (std::size_t r = begin; r < end; ++r) {
            CoplanarRegion& region = regions[r];
            boundary.clear();
            for (std::int32_t p : region.polygons)
                for (std::uint32_t e = polygons.starts[p]; e < polygons.starts[p + 1]; ++e)
                    if (!inner[e])
                        boundary.push_back(halfEdges[e]);
            std::stable_sort(boundary.begin(), boundary.end(),
                             [](const HalfEdge& a, const HalfEdge& b) { return a.from < b.from; });
            traceLoops(boundary, polygons.positions, polygons.planes[region.plane], region);
        }
    };
    forStretches(regions.size(), PARALLEL_REGIONS, trace);
    return regions;
}

std::vector<bool> dropStraightCorners(std::vector<CoplanarRegion>& regions, const std::vector<Vec3>& positions,
                                      const std::vector<bool>& pinned)
{
    std::vector<bool> keep = pinned;
    std::vector<bool> seen(positions.size(), false);
    for (const CoplanarRegion& region : regions) {
        for (const auto& loop : region.loops) {
            const std::size_t n = loop.size();
            for (std::size_t k = 0; k < n; ++k) {
                seen[loop[k]] = true;
                if (!isStraight(positions[loop[(k + n - 1) % n]], positions[loop[k]], positions[loop[(k + 1) % n]]))
                    keep[loop[k]] = true;
            }
        }
    }
    // A sliver whose corners all run nearly straight keeps them all: dropping
    // it would open a hole its neighbours do not close.
    for (const CoplanarRegion& region : regions)
        for (const auto& loop : region.loops)
            if (std::count_if(loop.begin(), loop.end(), [&keep](std::int32_t v) { return keep[v]; }) < 3)
                for (std::int32_t v : loop)
                    keep[v] = true;
    for (CoplanarRegion& region : regions) {
        std::vector<std::vector<std::int32_t>> loops;
        for (auto& loop : region.loops) {
            std::vector<std::int32_t> kept;
            for (std::int32_t v : loop)
                if (keep[v])
                    kept.push_back(v);
            if (kept.size() >= 3)
                loops.push_back(std::move(kept));
        }
        region.loops.swap(loops);
    }
    // Positions on no loop (inside a region) were never looked at: they stay.
    std::vector<bool> dropped(positions.size(), false);
    for (std::size_t v = 0; v < positions.size(); ++v)
        dropped[v] = !keep[v] && seen[v];
    return dropped;
}
