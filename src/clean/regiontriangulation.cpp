// A region (outer loops and holes) is triangulated as a constrained Delaunay
// triangulation of its loops' corners, projected along the plane's dominant
// axis, with every loop edge a constraint. Triangles are inside when an odd
// number of constraints separate them from the unbounded face. Delaunay keeps
// the smallest angles as large as the corners allow, so no triangle is
// thinner than the region's own corners force it to be, and none has zero
// area. Exact predicates make the result the same on every machine.

#include "clean/regiontriangulation.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <new>

#include "clean/planeprojection.h"
#include "math/mathutil.h"

namespace {

struct FaceDepth {
    int nesting = -1;
};

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<std::int32_t, Kernel>;
using FaceInfoBase = CGAL::Triangulation_face_base_with_info_2<FaceDepth, Kernel>;
using FaceBase = CGAL::Constrained_triangulation_face_base_2<Kernel, FaceInfoBase>;
using Structure = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel, Structure, CGAL::Exact_predicates_tag>;

// Gives every face the number of constraints crossed to reach it from the
// unbounded face, flooding across unconstrained edges first.
void markNesting(Cdt& cdt)
{
    for (auto f : cdt.all_face_handles())
        f->info().nesting = -1;
    std::deque<std::pair<Cdt::Face_handle, int>> seeds{{cdt.infinite_face(), 0}};
    std::deque<Cdt::Face_handle> queue;
    while (!seeds.empty()) {
        auto [start, level] = seeds.front();
        seeds.pop_front();
        if (start->info().nesting != -1)
            continue;
        queue.push_back(start);
        while (!queue.empty()) {
            Cdt::Face_handle f = queue.front();
            queue.pop_front();
            if (f->info().nesting != -1)
                continue;
            f->info().nesting = level;
            for (int i = 0; i < 3; ++i) {
                Cdt::Face_handle n = f->neighbor(i);
                if (n->info().nesting != -1)
                    continue;
                if (cdt.is_constrained(Cdt::Edge(f, i)))
                    seeds.emplace_back(n, level + 1);
                else
                    queue.push_back(n);
            }
        }
    }
}

} // namespace

bool triangulateRegion(const CoplanarRegion& region, const std::vector<Vec3>& positions, const Plane& plane,
                       std::vector<MeshTriangle>& triangles)
{
    const PlaneProjection project(plane);
    Cdt cdt;
    std::size_t corners = 0;
    try {
        std::vector<Cdt::Vertex_handle> handles;
        for (const auto& loop : region.loops) {
            handles.clear();
            for (std::int32_t v : loop) {
                const auto p = project(positions[v]);
                const std::size_t before = cdt.number_of_vertices();
                Cdt::Vertex_handle h = cdt.insert(Cdt::Point(p[0], p[1]));
                if (cdt.number_of_vertices() > before) {
                    h->info() = v;
                    ++corners;
                } else if (h->info() != v) {
                    // Two positions on one projected point: the loops leave the plane.
                    return false;
                }
                handles.push_back(h);
            }
            for (std::size_t k = 0; k < handles.size(); ++k) {
                const auto& a = handles[k];
                const auto& b = handles[(k + 1) % handles.size()];
                if (a != b)
                    cdt.insert_constraint(a, b);
            }
        }
    } catch (const std::bad_alloc&) {
        throw; // no memory is no reason to fall back: the run has to stop
    } catch (const std::exception&) {
        return false;
    }
    // Crossing constraints would have added corners of their own. Corners on
    // one line give a triangulation without faces (its faces are edges, with
    // no third neighbour), which encloses nothing.
    if (cdt.number_of_vertices() != corners || cdt.dimension() < 2)
        return false;
    markNesting(cdt);
    for (auto f : cdt.finite_face_handles())
        if (f->info().nesting % 2 == 1)
            triangles.push_back({f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()});
    return true;
}

void appendFan(const std::vector<std::int32_t>& loop, const std::vector<Vec3>& positions,
               std::vector<MeshTriangle>& triangles)
{
    const std::size_t n = loop.size();
    const auto hasArea = [&](std::int32_t ia, std::int32_t ib, std::int32_t ic) {
        const Vec3d a(positions[ia]), b(positions[ib]), c(positions[ic]);
        const double scale = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)}) + 1.0;
        return length(cross(b - a, c - a)) > math::EPSILON * scale * std::max(length(b - a), length(c - a));
    };
    // The fan from the first corner whose triangles all have area: a fan
    // from a corner that sees the others along one line would leave a crack.
    for (std::size_t s = 0; s < n; ++s) {
        bool whole = true;
        for (std::size_t k = 1; k + 1 < n && whole; ++k)
            whole = hasArea(loop[s], loop[(s + k) % n], loop[(s + k + 1) % n]);
        if (!whole)
            continue;
        for (std::size_t k = 1; k + 1 < n; ++k)
            triangles.push_back({loop[s], loop[(s + k) % n], loop[(s + k + 1) % n]});
        return;
    }
    for (std::size_t k = 1; k + 1 < n; ++k)
        if (hasArea(loop[0], loop[k], loop[k + 1]))
            triangles.push_back({loop[0], loop[k], loop[k + 1]});
}
