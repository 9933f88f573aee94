// Mesh measures. Edges are keyed by position index and counted per
// direction; volume is the divergence-theorem sum of the fan triangles'
// signed tetrahedra from the origin; the winding number adds each fan
// triangle's signed solid angle (van Oosterom and Strackee).

#include "mesh/meshmeasures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

using P3 = std::array<double, 3>;

// Widens the pooled floats to double, so the measures below compute in double throughout.
P3 at(const IndexedMesh& mesh, const MeshCorner& c)
{
    const auto& p = mesh.positions[c.position];
    return {p[0], p[1], p[2]};
}

P3 sub(const P3& a, const P3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const P3& a, const P3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
P3 cross(const P3& a, const P3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double norm(const P3& a) { return std::sqrt(dot(a, a)); }

// Visits the fan (0, k, k + 1) of each polygon, so n corners give n - 2 triangles in the polygon's
// own winding. The bound is k + 1 < size because an unsigned size - 1 would wrap around for an
// empty polygon.
template <class Visit>
void forEachFanTriangle(const IndexedMesh& mesh, Visit&& visit)
{
    for (std::size_t i = 0; i < mesh.polygonCount(); ++i) {
        const auto poly = mesh.polygon(i);
        for (std::size_t k = 1; k + 1 < poly.size(); ++k)
            visit(at(mesh, poly[0]), at(mesh, poly[k]), at(mesh, poly[k + 1]));
    }
}

} // namespace

MeshEdgeCheck checkEdges(const IndexedMesh& mesh)
{
    MeshEdgeCheck check;
    std::vector<std::pair<std::int32_t, std::int32_t>> edges;
    for (std::size_t i = 0; i < mesh.polygonCount(); ++i) {
        const auto poly = mesh.polygon(i);
        std::vector<std::int32_t> distinct;
        for (const MeshCorner& c : poly)
            if (std::find(distinct.begin(), distinct.end(), c.position) == distinct.end())
                distinct.push_back(c.position);
        // A polygon skipped here adds no half-edges, so a neighbour sharing one of its edges can
        // show up as unpaired too.
        if (distinct.size() < 3) {
            ++check.degenerate;
            continue;
        }
        for (std::size_t k = 0; k < poly.size(); ++k) {
            const std::int32_t a = poly[k].position;
            const std::int32_t b = poly[(k + 1) % poly.size()].position;
            // Consecutive corners pooled to one position span no edge.
            if (a != b)
                edges.emplace_back(a, b);
        }
    }
    // Sorting puts equal half-edges side by side for the repeat test and allows the binary search
    // for twins.
    std::sort(edges.begin(), edges.end());
    check.halfEdges = edges.size();
    for (std::size_t i = 0; i < edges.size(); ++i) {
        // Each copy after the first counts: a -> b three times adds 2.
        if (i > 0 && edges[i] == edges[i - 1])
            ++check.repeated;
        const auto twin = std::make_pair(edges[i].second, edges[i].first);
        if (!std::binary_search(edges.begin(), edges.end(), twin))
            ++check.unpaired;
    }
    return check;
}

double meshVolume(const IndexedMesh& mesh)
{
    double six = 0.0;
    // The face (1,0,0), (0,1,0), (0,0,1) gives a product of 1, hence 1/6, the volume of the
    // tetrahedron it closes at the origin.
    forEachFanTriangle(mesh, [&six](const P3& a, const P3& b, const P3& c) { six += dot(a, cross(b, c)); });
    return six / 6.0;
}

double windingNumber(const IndexedMesh& mesh, const std::array<double, 3>& p)
{
    double sum = 0.0;
    forEachFanTriangle(mesh, [&](const P3& a0, const P3& b0, const P3& c0) {
        const P3 a = sub(a0, p), b = sub(b0, p), c = sub(c0, p);
        const double la = norm(a), lb = norm(b), lc = norm(c);
        const double numerator = dot(a, cross(b, c));
        const double denominator = la * lb * lc + dot(a, b) * lc + dot(b, c) * la + dot(c, a) * lb;
        // atan2 gives half the signed solid angle and keeps the right quadrant when the
        // denominator is negative. With p on a corner both arguments are 0 and the triangle adds
        // nothing.
        sum += 2.0 * std::atan2(numerator, denominator);
    });
    return sum / (4.0 * M_PI);
}
