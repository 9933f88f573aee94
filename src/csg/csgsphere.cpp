/*
 * Checks a sphere's numbers at construction, then on each build meshes it around the origin and
 * leaves its position to a matrix. The faces therefore depend on radius and resolution, not on the
 * centre. Meshing time is recorded before placement starts.
 */
#include "csg/csgsphere.h"

#include <cmath>
#include <stdexcept>

#include "csg/csgchecks.h"
#include "csg/csgplacement.h"
#include "face/facelist.h"
#include "face/primitivefaces.h"
#include "math/mathutil.h"
#include "space/spaceleaf.h"
#include "space/spacetree.h"
#include "util/formatstring.h"
#include "util/stopwatch.h"

CsgSphere::CsgSphere(CsgObject* parent, const Vec3& centre, double radius, int32_t resolution)
    : CsgObject(parent), centre(centre), radius(radius), resolution(resolution)
{
    CsgChecks::requireFinite("sphere", "centre", centre);
    CsgChecks::requireFinite("sphere", "radius", radius);
    // The tolerance test also refuses tiny radii: 1e-7 fails, -2 passes.
    if (radius == 0.0 || math::eq(radius, 0.0))
        throw std::runtime_error("cannot create sphere; radius is zero.");
    // Only the upper end is refused here; a resolution below 3 gets buildTree's warning instead.
    CsgChecks::requireAtMost("sphere", "resolution", resolution, MAX_RESOLUTION);
}

SpaceNodePtr CsgSphere::buildTree(const BuildRun& run)
{
    CsgTime* times = run.times();
    Stopwatch watch;
    FaceListImpl faces;
    sphereFaces(0, faces, radius, resolution, resolution, true);
    CsgTimes::add(times, &CsgTime::meshingMs, watch.elapsed());

    // Testing the resolution first leaves the once-only flag unspent for spheres that have faces.
    if (resolution < 3 && warned.first()) {
        CsgChecks::warn(formatString("sphere at %s with resolution %d has no faces; it adds no geometry.",
                                     CsgChecks::vectorText(centre).c_str(), static_cast<int>(resolution)));
    }

    // Moved to its centre first, then transformed as written.
    MatrixPair placement = MatrixPair::translation(centre);
    placement.compose(transform());
    return buildPlaced(faces, placement, run, watch);
}
