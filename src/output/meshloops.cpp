/*
 * Reduces polygons to loops of position indices and derives counts, fan triangles and facet
 * normals for the writers. The counts and the triangles both go through polygonLoop, so they agree
 * on which polygons are slivers.
 */
#include "output/meshloops.h"

#include <algorithm>
#include <cmath>

void polygonLoop(const IndexedMesh& mesh, std::size_t i, std::vector<std::uint32_t>& loop)
{
    loop.clear();
    for (const MeshCorner& corner : mesh.polygon(i)) {
        const auto p = static_cast<std::uint32_t>(corner.position);
        if (loop.empty() || loop.back() != p)
            loop.push_back(p);
    }
    // Closes the cycle: 5 5 7 9 5 became 5 7 9 5 above and ends as 5 7 9.
    while (loop.size() > 1 && loop.back() == loop.front())
        loop.pop_back();
    // An empty loop is the sliver signal callers test for.
    if (loop.size() < 3)
        loop.clear();
}

LoopCounts countLoops(const IndexedMesh& mesh)
{
    LoopCounts counts;
    std::vector<std::uint32_t> loop;
    for (std::size_t i = 0; i < mesh.polygonCount(); ++i) {
        polygonLoop(mesh, i, loop);
        if (!loop.empty()) {
            ++counts.polygons;
            counts.largest = std::max(counts.largest, loop.size());
        }
    }
    return counts;
}

std::vector<MeshTriangle> meshTriangles(const IndexedMesh& mesh)
{
    std::vector<MeshTriangle> triangles;
    // An upper bound, since a loop of n corners fans into at most n - 2 triangles.
    triangles.reserve(mesh.corners.size());
    forEachTriangle(mesh, [&](std::uint32_t, const MeshTriangle& t) { triangles.push_back(t); });
    return triangles;
}

std::array<float, 3> facetNormal(const IndexedMesh& mesh, std::uint32_t corner, const MeshTriangle& t)
{
    // A negative index turns into a huge unsigned value, so the one comparison below rejects it as
    // well.
    const auto n = static_cast<std::size_t>(mesh.corners[corner].normal);
    if (n < mesh.normals.size())
        return mesh.normals[n];
    const auto& a = mesh.positions[t[0]];
    const auto& b = mesh.positions[t[1]];
    const auto& c = mesh.positions[t[2]];
    // Widened before subtracting, so the differences are not rounded to float.
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    const double x = u[1] * v[2] - u[2] * v[1], y = u[2] * v[0] - u[0] * v[2], z = u[0] * v[1] - u[1] * v[0];
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0.0)
        return {0.0f, 0.0f, 0.0f};
    return {float(x / length), float(y / length), float(z / length)};
}
