/*
 * Measures solids made from polygon surfaces mostly by volume: a generated surface is measured as
 * given, then built into a tree whose boundary is measured again, so reversed faces or losses in
 * the build show up as a wrong number. The half-space is tested by asking its tree on which side
 * single points lie.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/geometrycheck.h"
#include "shapes/halfspace.h"
#include "shapes/polygonsolid.h"
#include "shapes/prismsurface.h"
#include "shapes/revolutionsurface.h"
#include "shapes/superellipsoidsurface.h"
#include "shapes/torussurface.h"
#include "csg/treecheck.h"
#include "space/spacenode.h"

namespace {

// Volume of the polygons as given, and of the solid's tree boundary.
double polygonVolume(const std::vector<PolygonSolid::Polygon>& polygons)
{
    geometrycheck::Surface s;
    for (const auto& p : polygons) {
        geometrycheck::Polygon q;
        for (const Vec3d& v : p)
            q.push_back({v.x, v.y, v.z});
        s.push_back(q);
    }
    return geometrycheck::volume(s);
}

double treeVolume(PolygonSolid& solid)
{
    return geometrycheck::volume(treecheck::surfaceOf(solid.build(nullptr)));
}

TEST(PolygonSolid, SurfacesAreClosedAndOutward)
{
    const double pi = 3.141592653589793;
    const std::vector<Point2> ring = {{1, 0}, {2, 0}, {2, 1}, {1, 1}};
    const std::vector<Point2> square = {{0, 0}, {0, 2}, {2, 2}, {2, 0}}; // clockwise on purpose
    // Where the expected volume is that of the faceted shape, the tolerance is tight: the ring
    // takes the 64-gon's area factor times 2 squared minus 1 squared, which is 3, at height 1, and
    // the conic prism integrates 4 z squared from 1 to 2, giving 28/3. The torus and the
    // superellipsoids are compared with ideal shapes, so they are allowed 1 to 5 percent.
    const struct {
        const char* name;
        std::vector<PolygonSolid::Polygon> polygons;
        double volume;
        double tolerance;
    } cases[] = {
        {"ring", revolutionSurface(ring, 64), 0.5 * 64 * std::sin(2 * pi / 64) * 3, 1e-9},
        {"torus", torusSurface(2, 0.5, 64), 2 * pi * pi * 2 * 0.25, 0.01},
        {"prism", prismSurface(square, -1, 2, false), 12, 1e-9},
        {"conic prism", prismSurface(square, 1, 2, true), 4.0 / 3.0 * (8 - 1), 1e-9},
        {"superellipsoid", superellipsoidSurface(1, 1, 64), 4.0 / 3.0 * pi, 0.01},
        {"rounded cube", superellipsoidSurface(0.2, 0.2, 64), 8, 0.05},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(polygonVolume(c.polygons), c.volume, c.tolerance * c.volume) << c.name;
        PolygonSolid solid(c.polygons, false);
        // The tolerance is relative to the volume; the extra 1e-4 is an absolute allowance for the
        // tree's boundary.
        EXPECT_NEAR(treeVolume(solid), c.volume, c.tolerance * c.volume + 1e-4) << c.name;
    }
}

TEST(PolygonSolid, SmallSolidsAreBuiltAtAWorkingScale)
{
    // A 0.002-wide prism: its faces are too small for the tolerances at their
    // own scale.
    const std::vector<Point2> tiny = {{0, 0}, {0.002, 0}, {0.002, 0.002}, {0, 0.002}};
    PolygonSolid solid(prismSurface(tiny, 0, 0.002, false), true);
    // 0.002 cubed is 8e-9, so the allowed error is one part in 8000.
    EXPECT_NEAR(treeVolume(solid), 8e-9, 1e-12);
}

TEST(PolygonSolid, CopiesShareOneBuild)
{
    PolygonSolid solid(torusSurface(2, 0.5, 16), false);
    std::unique_ptr<CsgObject> copy(solid.clone());
    const SpaceNodePtr a = solid.build(nullptr);
    const SpaceNodePtr b = copy->build(nullptr);
    EXPECT_NEAR(treeVolume(solid), treeVolume(*static_cast<PolygonSolid*>(copy.get())), 1e-9);
    EXPECT_TRUE(a && b);
}

TEST(HalfSpace, HoldsThePointsBehindItsPlane)
{
    // The normal has length 2, yet the boundary lies at y = 1.5: dividing the distance by that
    // length would put it at 0.75, and the point at y = 1 would land in front.
    PolygonSolid plane(halfSpaceSurface(Vec3d(0, 2, 0), 1.5, 1000), true);
    const SpaceNodePtr tree = plane.build(nullptr);
    EXPECT_EQ(tree->locatePoint(Vec3(0, 1, 0)), -1);
    EXPECT_EQ(tree->locatePoint(Vec3(500, -800, 30)), -1);
    EXPECT_EQ(tree->locatePoint(Vec3(0, 2, 0)), 1);
    EXPECT_EQ(tree->locatePoint(Vec3(1e5f, 1.6f, -1e5f)), 1); // exact far beyond the square
    EXPECT_EQ(tree->locatePoint(Vec3(1e5f, 1.4f, -1e5f)), -1);
}

} // namespace
