#pragma once

// Solids, probes and measures shared by the space tree tests.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "face/facelist.h"
#include "face/predicate.h"
#include "face/primitivefaces.h"
#include "math/bounds.h"
#include "math/matrixpair.h"
#include "space/spaceleaf.h"
#include "space/spacepartition.h"
#include "space/spacetree.h"
#include "support/switchguard.h"
#include "support/facesurface.h"
#include "util/debugswitches.h"
#include "util/objectcounts.h"

namespace spacetest {

inline SpaceNodePtr boxTree(Vec3 lo, Vec3 hi)
{
    return SpaceTree::buildConvex(boxFaces(Bounds(lo, hi), 0));
}

inline SpaceNodePtr sphereTree(Vec3 centre, double radius, int resolution)
{
    FaceListImpl faces;
    sphereFaces(0, faces, radius, resolution, resolution, true);
    SpaceNodePtr t = SpaceTree::buildConvex(faces);
    SpaceTree::transform(t, MatrixPair::translation(centre));
    return t;
}

inline FaceList collect(const SpaceNodePtr& t)
{
    FaceList out = FaceList::make();
    t->collectFaces(out.edit(), anyFacePredicate());
    return out;
}

using geometrycheck::enclosedVolume;

inline double treeVolume(const SpaceNodePtr& t) { return enclosedVolume(*collect(t)); }

// Total area of the faces.
inline double totalArea(const FaceListImpl& faces)
{
    double a = 0.0;
    for (const Face& f : faces)
        a += f->area();
    return a;
}

// Points of a slightly irregular grid over the box, so that none falls on a
// plane of the solids by accident.
inline std::vector<Vec3> gridPoints(const Bounds& box, int n)
{
    std::vector<Vec3> points;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k) {
                const auto at = [&](int axis, int step, double jitter) {
                    const double lo = box.min[axis], hi = box.max[axis];
                    return static_cast<float>(lo + (hi - lo) * ((step + 0.5 + jitter) / n));
                };
                points.emplace_back(at(0, i, 0.0137 * ((j + k) % 3)), at(1, j, 0.0211 * ((i + k) % 3)),
                                    at(2, k, 0.0173 * ((i + j) % 3)));
            }
    return points;
}

// A point is away from the surfaces of the trees when each classifies it and
// its neighbours at distance d alike, strictly inside or outside.
inline bool awayFromSurfaces(const std::vector<const SpaceNodePtr*>& trees, const Vec3& p, float d)
{
    static const Vec3 offsets[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const SpaceNodePtr* t : trees) {
        const int c = (*t)->locatePoint(p);
        if (c == 0)
            return false;
        for (const Vec3& o : offsets)
            if ((*t)->locatePoint(p + o * d) != c)
                return false;
    }
    return true;
}

// The operation applied to two point classifications (-1 inside, +1 outside).
inline int combine(int op, int a, int b)
{
    const bool ia = a < 0, ib = b < 0;
    bool in = false;
    switch (op) {
    case SpaceTree::MERGE_UNION: in = ia || ib; break;
    case SpaceTree::MERGE_INTERSECTION: in = ia && ib; break;
    case SpaceTree::MERGE_DIFFERENCE: in = ia && !ib; break;
    default: in = ia != ib; break;
    }
    return in ? -1 : 1;
}

inline const char* opName(int op)
{
    static const char* names[] = {"union", "intersection", "difference", "exclusive"};
    return op >= 0 && op < 4 ? names[op] : "?";
}

inline int liveCount(const char* name) { return ObjectCounts::counts(name).cur; }

// True when p lies inside the convex face f, at least `margin` from each of
// its edge lines (p is taken to lie in f's plane).
inline bool deepInside(const FaceImpl& f, const Vec3& p, double margin)
{
    const Vec3d n(f.plane().normal());
    const auto& vs = f.vertices();
    for (std::size_t i = 0; i < vs.size(); ++i) {
        const Vec3d a(vs[i].position()), b(vs[(i + 1) % vs.size()].position());
        const double len = length(b - a);
        if (len == 0.0)
            continue;
        if (dot(cross(b - a, Vec3d(p) - a), n) / len < margin)
            return false;
    }
    return true;
}

// Number of polygons of the list that lie in the same plane as an earlier
// one, facing the same way, and overlap it (a point well inside the one lies
// well inside the other).
inline int doubledPolygons(const FaceListImpl& faces)
{
    int doubled = 0;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const FaceImpl& f = *faces[i];
        Vec3 c;
        for (const Vertex& v : f.vertices())
            c += v.position();
        c = c / static_cast<float>(f.vertexCount());
        if (!deepInside(f, c, 1e-4))
            continue; // a sliver: no point well inside it
        for (std::size_t j = 0; j < i; ++j) {
            const FaceImpl& g = *faces[j];
            if (g.plane() == f.plane() && deepInside(g, c, 1e-4)) {
                ++doubled;
                break;
            }
        }
    }
    return doubled;
}

} // namespace spacetest
