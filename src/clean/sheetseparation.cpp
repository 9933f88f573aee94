// Sheet separation. A solid touching itself along an edge has four triangles
// on that edge, and one touching itself at a point has two fans around it;
// neither is a 2-manifold. Triangles are paired across each edge (the only
// twin, or, where more meet, the neighbour around the edge on the side of the
// solid wedge between them), the corners that pairing joins are grouped with
// a union-find, and each group of corners at one position beyond the first
// gets a copy of the position. The copies sit at the same place: the surface
// stays where it is and the solid keeps its volume.

#include "clean/sheetseparation.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>

#include "clean/disjointsets.h"
#include "util/parallelsort.h"

namespace {

using disjointsets::findRoot;
using disjointsets::unite;

struct Edge {
    std::int32_t from;
    std::int32_t to;
    std::int32_t id; // 3 * triangle + corner of `from`
};

// Half-edge e runs from corner e to corner next(e) of its triangle.
std::int32_t nextCorner(std::int32_t e)
{
    return e - e % 3 + (e % 3 + 1) % 3;
}

void joinAcross(std::vector<std::int32_t>& corners, std::int32_t forward, std::int32_t backward)
{
    unite(corners, forward, nextCorner(backward));
    unite(corners, nextCorner(forward), backward);
}

// Pairs the half-edges a -> b (forward) with those b -> a (backward) around
// the edge: each forward one with the first backward one met turning from it
// into the solid.
void pairAroundEdge(const std::vector<Vec3>& positions, const std::vector<MeshTriangle>& triangles,
                    const std::vector<std::int32_t>& forward, const std::vector<std::int32_t>& backward,
                    std::vector<std::int32_t>& corners)
{
    const Vec3d a(positions[triangles[forward[0] / 3][forward[0] % 3]]);
    const Vec3d b(positions[triangles[forward[0] / 3][(forward[0] % 3 + 1) % 3]]);
    const Vec3d d = normalize(b - a);
    const Vec3d axis = std::fabs(d.x) < 0.6 ? Vec3d(1, 0, 0) : (std::fabs(d.y) < 0.6 ? Vec3d(0, 1, 0) : Vec3d(0, 0, 1));
    const Vec3d u = normalize(cross(d, axis));
    const Vec3d w = cross(d, u);
    // (angle, is forward, half-edge)
    std::vector<std::tuple<double, bool, std::int32_t>> around;
    const auto add = [&](std::int32_t e, bool isForward) {
        const Vec3d c(positions[triangles[e / 3][(e % 3 + 2) % 3]]);
        const Vec3d r = c - a;
        around.emplace_back(std::atan2(dot(r, w), dot(r, u)), isForward, e);
    };
    for (std::int32_t e : forward)
        add(e, true);
    for (std::int32_t e : backward)
        add(e, false);
    std::sort(around.begin(), around.end());
    // A forward triangle's solid lies towards smaller angles, a backward
    // one's towards larger: a solid wedge runs from a backward triangle up to
    // the next forward one.
    const std::size_t n = around.size();
    std::vector<bool> paired(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t prev = (i + n - 1) % n;
        if (std::get<1>(around[i]) && !std::get<1>(around[prev]) && !paired[i] && !paired[prev]) {
            paired[i] = paired[prev] = true;
            joinAcross(corners, std::get<2>(around[i]), std::get<2>(around[prev]));
        }
    }
    // Slivers whose third corners lie nearly on the edge can leave the
    // angles out of order; half-edges still unpaired are paired in the
    // order met, so that every edge keeps a twin.
    std::size_t next = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (paired[i] || !std::get<1>(around[i]))
            continue;
        while (next < n && (paired[next] || std::get<1>(around[next])))
            ++next;
        if (next == n)
            break;
        paired[i] = paired[next] = true;
        joinAcross(corners, std::get<2>(around[i]), std::get<2>(around[next]));
    }
}

} // namespace

std::size_t separateSheets(std::vector<Vec3>& positions, std::vector<MeshTriangle>& triangles)
{
    std::vector<Edge> edges;
    edges.reserve(triangles.size() * 3);
    for (std::size_t t = 0; t < triangles.size(); ++t)
        for (int c = 0; c < 3; ++c)
            edges.push_back({triangles[t][c], triangles[t][(c + 1) % 3], static_cast<std::int32_t>(3 * t + c)});
    // Grouped by undirected edge, forward (from < to) before backward.
    const auto keyOf = [](const Edge& e) {
        return std::tuple(std::min(e.from, e.to), std::max(e.from, e.to), e.from > e.to, e.id);
    };
    sortTotally(edges.begin(), edges.end(), [&](const Edge& x, const Edge& y) { return keyOf(x) < keyOf(y); });

    std::vector<std::int32_t> corners(triangles.size() * 3);
    std::iota(corners.begin(), corners.end(), 0);
    std::vector<std::int32_t> forward, backward;
    for (std::size_t i = 0; i < edges.size();) {
        const std::int32_t lo = std::min(edges[i].from, edges[i].to);
        const std::int32_t hi = std::max(edges[i].from, edges[i].to);
        forward.clear();
        backward.clear();
        std::size_t j = i;
        for (; j < edges.size() && std::min(edges[j].from, edges[j].to) == lo &&
               std::max(edges[j].from, edges[j].to) == hi;
             ++j)
            (edges[j].from == lo ? forward : backward).push_back(edges[j].id);
        i = j;
        if (forward.empty() || backward.empty())
            continue;
        if (forward.size() == 1 && backward.size() == 1)
            joinAcross(corners, forward[0], backward[0]);
        else
            pairAroundEdge(positions, triangles, forward, backward, corners);
    }

    // The first group of corners at a position keeps it; later groups get copies.
    std::vector<std::int32_t> owner(positions.size(), -1);
    std::vector<std::int32_t> groupPosition(corners.size(), -1);
    const std::size_t before = positions.size();
    for (std::size_t c = 0; c < corners.size(); ++c) {
        const std::int32_t root = findRoot(corners, static_cast<std::int32_t>(c));
        std::int32_t& v = triangles[c / 3][c % 3];
        if (groupPosition[root] < 0) {
            if (owner[v] < 0) {
                owner[v] = root;
                groupPosition[root] = v;
            } else {
                groupPosition[root] = static_cast<std::int32_t>(positions.size());
                positions.push_back(positions[v]);
            }
        }
        v = groupPosition[root];
    }
    return positions.size() - before;
}
