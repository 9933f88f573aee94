#include "csg/csgpolyhedron.h"

#include <string>

#include "csg/csgchecks.h"
#include "math/mathutil.h"
#include "space/spacetree.h"
#include "util/assertion.h"
#include "util/stopwatch.h"

namespace {

// The corner box's volume taken in extended precision and rounded to single
// precision, as the volume check compares it.
float cornerBoxVolume(const Vec3& min, const Vec3& max)
{
    const long double v = (static_cast<long double>(max.z) - min.z) *
                          (static_cast<long double>(max.y) - min.y) *
                          (static_cast<long double>(max.x) - min.x);
    return static_cast<float>(v);
}

} // namespace

CsgPolyhedron::CsgPolyhedron(CsgObject* parent, const char* kind, const Vec3& corner1,
                             const Vec3& corner2)
    : CsgObject(parent), minCorner(min(corner1, corner2)), maxCorner(max(corner1, corner2))
{
    CsgChecks::requireFinite(kind, "corner", corner1);
    CsgChecks::requireFinite(kind, "corner", corner2);
    FF_ASSERT(!math::eq(cornerBoxVolume(minCorner, maxCorner), 0.0f),
              std::string("cannot create ") + kind + "; volume is zero.");
}

SpaceNodePtr CsgPolyhedron::buildTree(const BuildRun& run)
{
    CsgTime* times = run.times();
    Stopwatch watch;
    SpaceNodePtr tree = SpaceTree::buildConvex(faces(Bounds(minCorner, maxCorner)));
    SpaceTree::transform(tree, transform());
    CsgTimes::add(times, &CsgTime::constructionMs, watch.elapsed());
    return tree;
}
