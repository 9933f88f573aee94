/*
 * Turns two end points and two radii into a solid. The constructor refuses non-finite values and
 * too many segments, but lets degenerate shapes through; buildTree finds those, leaves the face
 * list as default-constructed and warns once. Other cones are tessellated upright, from height 0
 * to the axis length, and buildPlaced makes the tree and moves it onto the axis.
 */
#include "csg/csgcone.h"

#include "csg/csgchecks.h"
#include "csg/csgplacement.h"
#include "face/facelist.h"
#include "face/primitivefaces.h"
#include "math/mathutil.h"
#include "space/spacetree.h"
#include "util/formatstring.h"
#include "util/stopwatch.h"

CsgCone::CsgCone(CsgObject* parent, const Vec3& base, double baseRadius, const Vec3& cap, double capRadius,
                 bool open, int32_t segments, int32_t secondCount)
    : CsgObject(parent), base(base), cap(cap), baseRadius(baseRadius), capRadius(capRadius), open(open),
      segments(segments), secondCount(secondCount)
{
    CsgChecks::requireFinite("cone", "base point", base);
    CsgChecks::requireFinite("cone", "cap point", cap);
    CsgChecks::requireFinite("cone", "base radius", baseRadius);
    CsgChecks::requireFinite("cone", "cap radius", capRadius);
    CsgChecks::requireAtMost("cone", "segment count", segments, MAX_SEGMENTS);
}

SpaceNodePtr CsgCone::buildTree(const BuildRun& run)
{
    CsgTime* times = run.times();
    Stopwatch watch;
    double length = 0.0;
    // Also fills length, which the tessellation below needs, so it has to run before
    // cylinderFaces.
    const MatrixPair placement = axisPlacement(base, cap, transform(), length);

    // A cone without an axis or with fewer than three segments encloses
    // nothing; both radii zero gives no faces by itself.
    const char* reason = nullptr;
    // The first match is the reason reported: coinciding ends with 2 segments mention only the
    // ends. One zero radius is accepted, so radii 1 and 0 still get faces.
    if (base == cap)
        reason = "its end points coincide";
    else if (segments < 3)
        reason = "it has fewer than 3 segments";
    else if (math::eq(std::fabs(baseRadius), 0.0) && math::eq(std::fabs(capRadius), 0.0))
        reason = "both radii are zero";

    FaceList faces;
    if (!reason) {
        faces = cylinderFaces(0, baseRadius, capRadius, segments, 0.0, length, true);
    } else if (warned.first()) {
        CsgChecks::warn(formatString("cone from %s to %s has no faces (%s); it adds no geometry.",
                                     CsgChecks::vectorText(base).c_str(), CsgChecks::vectorText(cap).c_str(),
                                     reason));
    }
    // Booked before buildPlaced, which restarts this same stopwatch for its own phases.
    CsgTimes::add(times, &CsgTime::meshingMs, watch.elapsed());
    return buildPlaced(faces, placement, run, watch);
}
