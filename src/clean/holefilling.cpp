// Hole filling. A half-edge a -> b whose reverse is missing (counted with
// multiplicity) borders a hole; the hole's own boundary runs b -> a. These
// reversed edges are chained into loops (split where one comes back to a
// corner: holes touching there are patched apart), each loop's plane is
// fitted by Newell's method, and the loop is triangulated like a region (or
// fanned, should it fold over itself in that plane). A hole whose corners
// all lie on one line (a crack of no width, or what a fan leaves of a
// sliver) has no patch without zero-area triangles: it is zipped shut
// instead, each of its edges' triangles split at the corners of the other
// side that lie along it.

#include "clean/holefilling.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <utility>

#include "math/mathutil.h"
#include "util/parallelsort.h"

namespace {

std::uint64_t edgeKey(std::int32_t a, std::int32_t b)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

// Appends the loop as simple loops: where it comes back to a corner it met
// before, the stretch between is a loop of its own. A hole that touches
// itself at a corner is two holes there, each wound its own way about its
// own plane; patched as one, one of them came out wound the wrong way.
void splitAtRepeats(const std::vector<std::int32_t>& loop, std::vector<std::vector<std::int32_t>>& loops)
{
    std::vector<std::int32_t> sorted(loop);
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) {
        loops.push_back(loop);
        return;
    }
    std::vector<std::int32_t> stack;
    std::unordered_map<std::int32_t, std::size_t> at; // corner -> its place on the stack
    for (std::int32_t v : loop) {
        const auto it = at.find(v);
        if (it == at.end()) {
            at.emplace(v, stack.size());
            stack.push_back(v);
            continue;
        }
        std::vector<std::int32_t> part(stack.begin() + static_cast<std::ptrdiff_t>(it->second), stack.end());
        for (std::size_t k = it->second + 1; k < stack.size(); ++k)
            at.erase(stack[k]);
        stack.resize(it->second + 1);
        if (part.size() >= 3)
            loops.push_back(std::move(part));
    }
    if (stack.size() >= 3)
        loops.push_back(std::move(stack));
}

// The holes' boundaries: the reverses of the half-edges without a twin
// (counted with multiplicity), chained into closed loops.
std::vector<std::vector<std::int32_t>> holeLoops(const std::vector<MeshTriangle>& triangles)
{
    // Each half-edge as its corners in increasing order, and whether it runs
    // that way in the lowest bit; an edge used as often both ways is closed.
    std::vector<std::uint64_t> uses;
    uses.reserve(3 * triangles.size());
    for (const MeshTriangle& t : triangles)
        for (int c = 0; c < 3; ++c) {
            const auto a = static_cast<std::uint64_t>(t[c]), b = static_cast<std::uint64_t>(t[(c + 1) % 3]);
            uses.push_back(a < b ? (a << 33 | b << 1 | 1) : (b << 33 | a << 1));
        }
    sortTotally(uses.begin(), uses.end());
    // Hole boundary edges (from, to), sorted by from.
    std::vector<std::pair<std::int32_t, std::int32_t>> edges;
    for (std::size_t k = 0; k < uses.size();) {
        int count = 0;
        std::size_t next = k;
        for (; next < uses.size() && uses[next] >> 1 == uses[k] >> 1; ++next)
            count += (uses[next] & 1) ? 1 : -1;
        const auto low = static_cast<std::int32_t>(uses[k] >> 33);
        const auto high = static_cast<std::int32_t>((uses[k] >> 1) & 0xffffffffu);
        for (int n = 0; n < std::abs(count); ++n)
            edges.push_back(count > 0 ? std::pair(high, low) : std::pair(low, high));
        k = next;
    }
    sortTotally(edges.begin(), edges.end());
    std::vector<bool> used(edges.size(), false);

    std::vector<std::vector<std::int32_t>> loops;
    for (std::size_t first = 0; first < edges.size(); ++first) {
        if (used[first])
            continue;
        std::vector<std::int32_t> loop;
        std::size_t current = first;
        bool closed = false;
        while (true) {
            used[current] = true;
            loop.push_back(edges[current].first);
            const std::int32_t at = edges[current].second;
            if (at == edges[first].first) {
                closed = true;
                break;
            }
            auto it = std::lower_bound(edges.begin(), edges.end(), std::pair(at, INT32_MIN));
            while (it != edges.end() && it->first == at && used[it - edges.begin()])
                ++it;
            if (it == edges.end() || it->first != at)
                break;
            current = static_cast<std::size_t>(it - edges.begin());
        }
        if (closed && loop.size() >= 3)
            splitAtRepeats(loop, loops);
    }
    return loops;
}

// The loop's corners ordered along its line, by their parameter from the
// first end, or nothing when some corner lies off the line through its two
// farthest corners.
std::vector<std::pair<double, std::int32_t>> alongLine(const std::vector<std::int32_t>& loop,
                                                       const std::vector<Vec3>& positions)
{
    const auto farthestFrom = [&](const Vec3d& p) {
        std::int32_t best = loop[0];
        double far = -1.0;
        for (std::int32_t v : loop) {
            const double d = length(Vec3d(positions[v]) - p);
            if (d > far) {
                far = d;
                best = v;
            }
        }
        return best;
    };
    const Vec3d p(positions[farthestFrom(Vec3d(positions[loop[0]]))]);
    const Vec3d q(positions[farthestFrom(p)]);
    const Vec3d d = q - p;
    const double len2 = dot(d, d);
    const double scale = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z), std::fabs(q.x), std::fabs(q.y),
                                   std::fabs(q.z)}) + 1.0;
    const double tol = 8.0 * math::EPSILON * scale;
    std::vector<std::pair<double, std::int32_t>> line;
    if (!(len2 > 0.0))
        return line;
    for (std::int32_t v : loop) {
        const Vec3d r = Vec3d(positions[v]) - p;
        const double t = dot(r, d) / len2;
        const Vec3d off = r - d * t;
        if (dot(off, off) > tol * tol)
            return {};
        line.emplace_back(t, v);
    }
    return line;
}

// Removes the triangles of no area that border a flat hole along two or three
// of their edges: such a flap only folds the hole's edge back on itself, and
// the hole left without it is flat as well. Returns how many.
std::size_t removeFlatFlapsOnce(const std::vector<Vec3>& positions, std::vector<MeshTriangle>& triangles,
                                std::vector<std::int32_t>& planeOf)
{
    std::unordered_map<std::uint64_t, int> holeEdges;
    for (const auto& loop : holeLoops(triangles)) {
        if (alongLine(loop, positions).empty())
            continue;
        for (std::size_t k = 0; k < loop.size(); ++k)
            ++holeEdges[edgeKey(loop[(k + 1) % loop.size()], loop[k])];
    }
    if (holeEdges.empty())
        return 0;
    std::size_t out = 0;
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        const MeshTriangle& c = triangles[t];
        int onHole = 0;
        for (int k = 0; k < 3; ++k)
            onHole += holeEdges.count(edgeKey(c[k], c[(k + 1) % 3])) != 0 ? 1 : 0;
        if (onHole >= 2 && !alongLine({c[0], c[1], c[2]}, positions).empty())
            continue;
        triangles[out] = triangles[t];
        planeOf[out] = planeOf[t];
        ++out;
    }
    const std::size_t removed = triangles.size() - out;
    triangles.resize(out);
    planeOf.resize(out);
    return removed;
}

// Flaps until none is left: the hole without one flap may be bordered by the
// next, up to a flat triangle that is the hole's exact reverse, whose corners
// a zip would otherwise insert on its own edges.
std::size_t removeFlatFlaps(const std::vector<Vec3>& positions, std::vector<MeshTriangle>& triangles,
                            std::vector<std::int32_t>& planeOf)
{
    std::size_t removed = 0, last = 0;
    while ((last = removeFlatFlapsOnce(positions, triangles, planeOf)) > 0)
        removed += last;
    return removed;
}

// Zips the flat holes shut; returns how many.
std::size_t zipFlatHoles(const std::vector<Vec3>& positions, std::vector<MeshTriangle>& triangles,
                         std::vector<std::int32_t>& planeOf, const std::vector<Plane>& planes)
{
    // Corners to insert on each half-edge (3 * triangle + corner), as
    // (parameter along the hole's line, position).
    std::map<std::int32_t, std::vector<std::pair<double, std::int32_t>>> splits;
    std::unordered_map<std::uint64_t, std::int32_t> halfEdge;
    std::size_t zipped = 0;
    for (const auto& loop : holeLoops(triangles)) {
        const auto line = alongLine(loop, positions);
        if (line.empty())
            continue;
        if (halfEdge.empty())
            for (std::size_t t = 0; t < triangles.size(); ++t)
                for (int c = 0; c < 3; ++c)
                    halfEdge.emplace(edgeKey(triangles[t][c], triangles[t][(c + 1) % 3]),
                                     static_cast<std::int32_t>(3 * t + c));
        const std::size_t n = line.size();
        for (std::size_t k = 0; k < n; ++k) {
            // The hole edge a -> b borders the triangle with the half-edge b -> a.
            const auto& [ta, a] = line[k];
            const auto& [tb, b] = line[(k + 1) % n];
            const auto it = halfEdge.find(edgeKey(b, a));
            if (it == halfEdge.end())
                continue;
            auto& on = splits[it->second];
            for (const auto& [t, v] : line)
                if (v != a && v != b && t > std::min(ta, tb) && t < std::max(ta, tb))
                    on.emplace_back(tb < ta ? t : -t, v);
        }
        ++zipped;
    }
    if (zipped == 0)
        return 0;
    std::map<std::int32_t, std::vector<std::int32_t>> polygonOf;
    for (auto& [edge, on] : splits) {
        std::sort(on.begin(), on.end());
        on.erase(std::unique(on.begin(), on.end()), on.end());
        polygonOf[edge / 3];
    }
    for (auto& [t, polygon] : polygonOf) {
        const MeshTriangle corners = triangles[t];
        int splitEdges = 0, lastSplit = 0;
        for (int c = 0; c < 3; ++c) {
            polygon.push_back(corners[c]);
            const auto it = splits.find(3 * t + c);
            if (it == splits.end() || it->second.empty())
                continue;
            ++splitEdges;
            lastSplit = c;
            for (const auto& [u, v] : it->second)
                polygon.push_back(v);
        }
        if (splitEdges == 0)
            continue;
        std::vector<MeshTriangle> pieces;
        if (splitEdges == 1) {
            // A fan from the corner across the split edge.
            const std::int32_t apex = corners[(lastSplit + 2) % 3];
            std::rotate(polygon.begin(), std::find(polygon.begin(), polygon.end(), apex), polygon.end());
            for (std::size_t k = 1; k + 1 < polygon.size(); ++k)
                pieces.push_back({apex, polygon[k], polygon[k + 1]});
        } else {
            CoplanarRegion region;
            region.loops.push_back(polygon);
            if (!triangulateRegion(region, positions, planes[planeOf[t]], pieces))
                for (std::size_t k = 1; k + 1 < polygon.size(); ++k)
                    pieces.push_back({polygon[0], polygon[k], polygon[k + 1]});
        }
        // A triangle with corners all in one line gives no pieces: it stays.
        if (pieces.empty())
            continue;
        triangles[t] = pieces[0];
        for (std::size_t k = 1; k < pieces.size(); ++k) {
            triangles.push_back(pieces[k]);
            planeOf.push_back(planeOf[t]);
        }
    }
    return zipped;
}

} // namespace

std::size_t fillHoles(const std::vector<Vec3>& positions, std::vector<MeshTriangle>& triangles,
                      std::vector<std::int32_t>& planeOf, std::vector<Plane>& planes)
{
    std::size_t filled = 0;
    // A patch or a zip may leave a smaller hole behind (a fan's sliver, a
    // zip across a corner used twice): a few rounds close those too.
    for (int round = 0; round < 4; ++round) {
        const std::vector<std::vector<std::int32_t>> loops = holeLoops(triangles);
        if (loops.empty())
            break;
        for (const auto& loop : loops) {
            if (!alongLine(loop, positions).empty())
                continue; // zipped below
            Vec3d normal, centre;
            for (std::size_t k = 0; k < loop.size(); ++k) {
                const Vec3d p(positions[loop[k]]), q(positions[loop[(k + 1) % loop.size()]]);
                normal += cross(p, q);
                centre += p;
            }
            const double len = length(normal);
            if (!(len > 0.0))
                continue;
            normal = normal / len;
            centre = centre / static_cast<double>(loop.size());
            const Plane plane(static_cast<float>(normal.x), static_cast<float>(normal.y), static_cast<float>(normal.z),
                              static_cast<float>(-dot(normal, centre)));
            CoplanarRegion hole;
            hole.loops.push_back(loop);
            const std::size_t before = triangles.size();
            if (!triangulateRegion(hole, positions, plane, triangles))
                appendFan(loop, positions, triangles);
            planes.push_back(plane);
            planeOf.resize(triangles.size(), static_cast<std::int32_t>(planes.size() - 1));
            filled += triangles.size() > before ? 1 : 0;
        }
        // What a fan left open of its slivers, and the cracks of no width.
        removeFlatFlaps(positions, triangles, planeOf);
        filled += zipFlatHoles(positions, triangles, planeOf, planes);
    }
    return filled;
}
