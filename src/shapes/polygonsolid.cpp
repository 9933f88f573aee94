// Each polygon becomes one face. A face takes its plane from its first three
// corners, so every polygon is turned to start at the corner where those
// three span the largest triangle.
#include "shapes/polygonsolid.h"

#include <algorithm>
#include <cmath>

#include "face/maximalareasplit.h"
#include "face/primitivefaces.h"
#include "space/spacetree.h"
#include "util/stopwatch.h"

namespace {

// Faces whose first three corners span less than this (twice the triangle's
// area) are refused by the plane construction.
constexpr double MIN_CROSS = 2e-5;

Vec3d newellNormal(const PolygonSolid::Polygon& p)
{
    Vec3d n;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec3d& a = p[i];
        const Vec3d& b = p[(i + 1) % p.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

// Drops repeated corners (as single-precision values, which is what the
// faces store); empty when fewer than three remain.
PolygonSolid::Polygon cleaned(const PolygonSolid::Polygon& p)
{
    PolygonSolid::Polygon out;
    for (const Vec3d& v : p) {
        const Vec3 f = v.toFloat();
        if (!out.empty()) {
            const Vec3 last = out.back().toFloat();
            if (last.x == f.x && last.y == f.y && last.z == f.z)
                continue;
        }
        out.push_back(Vec3d(f));
    }
    while (out.size() > 1) {
        const Vec3 a = out.front().toFloat(), b = out.back().toFloat();
        if (a.x != b.x || a.y != b.y || a.z != b.z)
            break;
        out.pop_back();
    }
    if (out.size() < 3)
        out.clear();
    return out;
}

} // namespace

PolygonSolid::PolygonSolid(std::vector<Polygon> polygons, bool convex)
    : CsgObject(nullptr), convex_(convex), localTree_(std::make_shared<TreeCache>())
{
    std::vector<Polygon> kept;
    kept.reserve(polygons.size());
    for (const Polygon& p : polygons) {
        Polygon c = cleaned(p);
        if (c.empty())
            continue;
        const Vec3d n = newellNormal(c);
        if (length(n) < 1e-12)
            continue;
        kept.push_back(std::move(c));
    }
    // Small solids are built enlarged to unit size, where the tolerances of
    // the tree construction hold, and shrunk back by their placement.
    double extent = 0.0;
    for (const Polygon& p : kept)
        for (const Vec3d& v : p)
            extent = std::max({extent, std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    if (extent > 0.0 && extent < 1.0)
        scale_ = 1.0 / extent;
    polygons_ = std::make_shared<const std::vector<Polygon>>(std::move(kept));
}

SpaceNodePtr PolygonSolid::buildLocalTree(CsgTime* times) const
{
    Stopwatch watch;
    FaceList list = FaceList::make();
    FaceListImpl& faces = list.edit();
    std::vector<Vec3> corners;
    for (const Polygon& p : *polygons_) {
        size_t best = 0;
        double bestArea = -1.0;
        for (size_t i = 0; i < p.size(); ++i) {
            const Vec3d a = Vec3d(Vec3d(p[i] * scale_).toFloat());
            const Vec3d b = Vec3d(Vec3d(p[(i + 1) % p.size()] * scale_).toFloat());
            const Vec3d c = Vec3d(Vec3d(p[(i + 2) % p.size()] * scale_).toFloat());
            const double area = length(cross(b - a, c - a));
            if (area > bestArea) {
                bestArea = area;
                best = i;
            }
        }
        // A sliver the face planes cannot be taken from (at the working
        // scale) is left out; its neighbours close the gap within the
        // tolerance.
        if (!(bestArea > MIN_CROSS))
            continue;
        corners.clear();
        for (size_t i = 0; i < p.size(); ++i)
            corners.push_back((p[(best + i) % p.size()] * scale_).toFloat());
        faces.add(faceFromPositions(0, corners, normalize(newellNormal(p)).toFloat()));
    }
    CsgTimes::add(times, &CsgTime::meshingMs, watch.elapsed());
    watch.restart();
    SpaceNodePtr tree;
    if (convex_) {
        tree = SpaceTree::buildConvex(list);
    } else {
        MaximalAreaSplit strategy;
        tree = SpaceTree::build(list, strategy);
    }
    CsgTimes::add(times, &CsgTime::constructionMs, watch.elapsed());
    return tree;
}

SpaceNodePtr PolygonSolid::buildTree(const BuildRun& run)
{
    CsgTime* times = run.times();
    SpaceNodePtr tree = localTree_->get([&] { return buildLocalTree(times); });
    Stopwatch watch;
    MatrixPair placement = MatrixPair::scale(static_cast<float>(1.0 / scale_), static_cast<float>(1.0 / scale_),
                                             static_cast<float>(1.0 / scale_));
    placement.compose(transform());
    SpaceTree::transform(tree, placement);
    CsgTimes::add(times, &CsgTime::transformMs, watch.elapsed());
    return tree;
}
