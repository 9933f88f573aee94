/*
 * Builds a cylinder as a cone with equal radii. Coinciding ends or a zero radius throw in the
 * constructor, while too few segments are accepted there and lead to a warning in buildTree. The
 * faces are made upright at the origin, and buildPlaced then builds their tree and applies the
 * placement, which already includes the object's own transformation.
 */
#include "csg/csgcylinder.h"

#include <stdexcept>

#include "csg/csgchecks.h"
#include "csg/csgplacement.h"
#include "face/facelist.h"
#include "face/primitivefaces.h"
#include "math/mathutil.h"
#include "space/spacetree.h"
#include "util/formatstring.h"
#include "util/stopwatch.h"

CsgCylinder::CsgCylinder(CsgObject* parent, const Vec3& base, const Vec3& cap, double radius, bool open,
                         int32_t segments, int32_t secondCount)
    : CsgObject(parent), base(base), cap(cap), radius(radius), open(open), segments(segments),
      secondCount(secondCount)
{
    // Finite checks come first, so the comparisons below never meet a NaN or an infinity.
    CsgChecks::requireFinite("cylinder", "base point", base);
    CsgChecks::requireFinite("cylinder", "cap point", cap);
    CsgChecks::requireFinite("cylinder", "radius", radius);
    if (base == cap)
        throw std::runtime_error("cannot create cylinder; length is zero.");
    if (radius == 0.0 || math::eq(radius, 0.0))
        throw std::runtime_error("cannot create cylinder; radius is zero.");
    CsgChecks::requireAtMost("cylinder", "segment count", segments, MAX_SEGMENTS);
}

SpaceNodePtr CsgCylinder::buildTree(const BuildRun& run)
{
    CsgTime* times = run.times();
    Stopwatch watch;
    double length = 0.0;
    const MatrixPair placement = axisPlacement(base, cap, transform(), length);
    FaceList faces;
    // With 3 segments the faces are made; with 2 the list stays as default-constructed and still
    // goes to buildPlaced.
    if (segments >= 3) {
        faces = cylinderFaces(0, radius, radius, segments, 0.0, length, true);
    } else if (warned.first()) {
        // Fewer than three segments enclose nothing.
        CsgChecks::warn(formatString("cylinder from %s to %s with %d segments has no faces; it adds no geometry.",
                                     CsgChecks::vectorText(base).c_str(), CsgChecks::vectorText(cap).c_str(),
                                     static_cast<int>(segments)));
    }
    // Must precede buildPlaced: it restarts the watch, and the meshing time would be lost.
    CsgTimes::add(times, &CsgTime::meshingMs, watch.elapsed());
    return buildPlaced(faces, placement, run, watch);
}
