#include "csg/csgpolyhedron.h"

#include <algorithm>
#include <string>

#include "csg/csgchecks.h"
#include "face/primitivefaces.h"
#include "math/mathutil.h"
#include "space/spacetree.h"
#include "util/assertion.h"
#include "util/stopwatch.h"

namespace {

// Each solid's volume check reports under the name and line it has always
// had, whichever file holds it now.
const CsgPolyhedron::Kind BOX = {"box", "csg/csgbox", 15, boxFaces};
const CsgPolyhedron::Kind PYRAMID = {"pyramid", "csg/csgpyramid", 17, pyramidFaces};
const CsgPolyhedron::Kind WEDGE = {"wedge", "csg/csgwedge", 16, wedgeFaces};

// Whether the corner box encloses nothing. Its volume is taken in extended
// precision; one that is zero within the tolerance is flat only when the box
// is also flat for its own size (its shortest edge zero beside its longest),
// so a small box in a fine unit, or a thin rod, is a solid while a sheet is
// not.
bool isFlat(const Vec3& min, const Vec3& max)
{
    const long double dx = static_cast<long double>(max.x) - min.x;
    const long double dy = static_cast<long double>(max.y) - min.y;
    const long double dz = static_cast<long double>(max.z) - min.z;
    const long double volume = dz * dy * dx;
    if (volume == 0 || !math::eq(static_cast<float>(volume), 0.0f))
        return volume == 0;
    return math::eq(static_cast<float>(std::min({dx, dy, dz}) / std::max({dx, dy, dz})), 0.0f);
}

} // namespace

CsgPolyhedron::CsgPolyhedron(CsgObject* parent, const Kind& kind, const Vec3& corner1,
                             const Vec3& corner2)
    : CsgObject(parent), minCorner(min(corner1, corner2)), maxCorner(max(corner1, corner2)),
      makeFaces(kind.faces)
{
    CsgChecks::requireFinite(kind.name, "corner", corner1);
    CsgChecks::requireFinite(kind.name, "corner", corner2);
    if (isFlat(minCorner, maxCorner))
        assertion_detail::assertionFailedAt(kind.checkLocation, kind.checkLine,
                                            "!math::eq(box.volume(), 0.0f)",
                                            std::string("cannot create ") + kind.name + "; volume is zero.");
}

SpaceNodePtr CsgPolyhedron::buildTree(const BuildRun& run)
{
    CsgTime* times = run.times();
    Stopwatch watch;
    SpaceNodePtr tree = SpaceTree::buildConvex(makeFaces(Bounds(minCorner, maxCorner), 0));
    SpaceTree::transform(tree, transform());
    CsgTimes::add(times, &CsgTime::constructionMs, watch.elapsed());
    return tree;
}

CsgBox::CsgBox(CsgObject* parent, const Vec3& corner1, const Vec3& corner2)
    : CsgPolyhedron(parent, BOX, corner1, corner2)
{
}

CsgPyramid::CsgPyramid(CsgObject* parent, const Vec3& corner1, const Vec3& corner2)
    : CsgPolyhedron(parent, PYRAMID, corner1, corner2)
{
}

CsgWedge::CsgWedge(CsgObject* parent, const Vec3& corner1, const Vec3& corner2)
    : CsgPolyhedron(parent, WEDGE, corner1, corner2)
{
}
