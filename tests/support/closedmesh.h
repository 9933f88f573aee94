#pragma once

// Whether a polygon mesh is closed: every edge, walked one way, is covered
// by edges of other polygons walked the other way along the same line. The
// edges need not match one for one, so T-junctions (a long edge against
// several short ones) are fine; a crack or a face wound the wrong way leaves
// part of an edge uncovered.

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/windingnumber.h"

namespace closedmesh {

using windingnumber::Point;
using windingnumber::Polygon;

// The length of polygon edges not covered by an opposite edge, over the
// total edge length. `tolerance` is how far (relative to the mesh's size) an
// edge may stray from the line of the edge it covers.
inline double uncoveredFraction(const std::vector<Polygon>& mesh, double tolerance = 1e-4)
{
    struct Edge {
        Point a, b;
        double lo[3], hi[3]; // the box of the edge
    };
    std::vector<Edge> edges;
    double size = 0;
    for (const Polygon& poly : mesh)
        for (size_t i = 0; i < poly.size(); ++i) {
            const Point& a = poly[i];
            const Point& b = poly[(i + 1) % poly.size()];
            if (a != b) {
                Edge e{a, b, {}, {}};
                for (int k = 0; k < 3; ++k) {
                    e.lo[k] = std::min(a[k], b[k]);
                    e.hi[k] = std::max(a[k], b[k]);
                }
                edges.push_back(e);
            }
            for (double c : a)
                size = std::max(size, std::fabs(c));
        }
    const double tol = tolerance * std::max(size, 1e-30);
    // An edge that covers part of another lies within tol of it, so the two
    // boxes, grown by tol, overlap: only edges in that slab along x are tried.
    std::sort(edges.begin(), edges.end(), [](const Edge& p, const Edge& q) { return p.lo[0] < q.lo[0]; });
    const double reach = 2 * tol;
    double longest = 0; // along x
    for (const Edge& e : edges)
        longest = std::max(longest, e.hi[0] - e.lo[0]);
    double total = 0, uncovered = 0;
    for (const Edge& e : edges) {
        const double dx = e.b[0] - e.a[0], dy = e.b[1] - e.a[1], dz = e.b[2] - e.a[2];
        const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
        const double u[3] = {dx / len, dy / len, dz / len};
        const auto along = [&](const Point& p) {
            return (p[0] - e.a[0]) * u[0] + (p[1] - e.a[1]) * u[1] + (p[2] - e.a[2]) * u[2];
        };
        const auto offLine = [&](const Point& p, double t) {
            const double ox = p[0] - e.a[0] - t * u[0], oy = p[1] - e.a[1] - t * u[1], oz = p[2] - e.a[2] - t * u[2];
            return std::sqrt(ox * ox + oy * oy + oz * oz);
        };
        const auto near = [&](const Edge& f) {
            for (int k = 0; k < 3; ++k)
                if (f.lo[k] > e.hi[k] + reach || f.hi[k] < e.lo[k] - reach)
                    return false;
            return true;
        };
        std::vector<std::pair<double, double>> cover;
        const auto first = std::lower_bound(edges.begin(), edges.end(), e.lo[0] - reach - longest,
                                            [](const Edge& f, double x) { return f.lo[0] < x; });
        for (auto f = first; f != edges.end(); ++f) {
            if (f->lo[0] > e.hi[0] + reach)
                break;
            if (!near(*f))
                continue;
            const double tb = along(f->a), ta = along(f->b); // walked the other way: f.b comes first
            if (!(ta < tb) || offLine(f->a, tb) > tol || offLine(f->b, ta) > tol)
                continue;
            const double lo = std::max(ta, 0.0), hi = std::min(tb, len);
            if (hi > lo)
                cover.emplace_back(lo, hi);
        }
        std::sort(cover.begin(), cover.end());
        double reached = 0, covered = 0;
        for (const auto& [lo, hi] : cover) {
            const double from = std::max(lo, reached);
            if (hi > from) {
                covered += hi - from;
                reached = hi;
            }
        }
        total += len;
        uncovered += std::max(0.0, len - covered - tol);
    }
    return total > 0 ? uncovered / total : 0.0;
}

} // namespace closedmesh
