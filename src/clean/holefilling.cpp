// Hole filling. A half-edge a -> b whose reverse is missing (counted with
// multiplicity) borders a hole; the hole's own boundary runs b -> a. These
// reversed edges are chained into loops, each loop's plane is fitted by
// Newell's method, and the loop is triangulated like a region (or fanned,
// should it fold over itself in that plane).

#include "clean/holefilling.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

std::size_t fillHoles(const std::vector<Vec3>& positions, std::vector<MeshTriangle>& triangles,
                      std::vector<std::int32_t>& planeOf, std::vector<Plane>& planes)
{
    std::map<std::pair<std::int32_t, std::int32_t>, int> balance;
    for (const MeshTriangle& t : triangles)
        for (int c = 0; c < 3; ++c) {
            const std::int32_t a = t[c], b = t[(c + 1) % 3];
            if (a < b)
                ++balance[{a, b}];
            else
                --balance[{b, a}];
        }
    // Hole boundary edges (from, to), sorted by from.
    std::vector<std::pair<std::int32_t, std::int32_t>> edges;
    for (const auto& [key, count] : balance)
        for (int k = 0; k < std::abs(count); ++k)
            edges.push_back(count > 0 ? std::pair(key.second, key.first) : key);
    std::sort(edges.begin(), edges.end());
    std::vector<bool> used(edges.size(), false);

    std::size_t filled = 0;
    for (std::size_t first = 0; first < edges.size(); ++first) {
        if (used[first])
            continue;
        CoplanarRegion hole;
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
        if (!closed || loop.size() < 3)
            continue;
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
        hole.loops.push_back(std::move(loop));
        const std::size_t before = triangles.size();
        if (!triangulateRegion(hole, positions, plane, triangles))
            appendFan(hole.loops.back(), positions, triangles);
        planes.push_back(plane);
        planeOf.resize(triangles.size(), static_cast<std::int32_t>(planes.size() - 1));
        filled += triangles.size() > before ? 1 : 0;
    }
    return filled;
}
