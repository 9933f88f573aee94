#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "csg/csgcone.h"
#include "csg/csgcylinder.h"
#include "csg/csgpolyhedron.h"
#include "csg/csgsphere.h"
#include "csg/treecheck.h"
#include "space/boundaryextraction.h"
#include "space/spaceleaf.h"
#include "space/spacetree.h"
#include "support/errormessage.h"
#include "support/geometrycheck.h"

namespace {

using geometrycheck::polygonFrustumVolume;
using treecheck::locate;
using treecheck::surfaceOf;
using treecheck::volumeOf;

size_t faceCount(const SpaceNodePtr& tree) { return collectBoundaryFaces(tree)->size(); }

Bounds boundsOf(const SpaceNodePtr& tree)
{
    Bounds b;
    for (const auto& poly : surfaceOf(tree))
        for (const auto& p : poly)
            b.add(Vec3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)));
    return b;
}

void expectBounds(const SpaceNodePtr& tree, const Vec3& lo, const Vec3& hi, float tol = 1e-4f)
{
    const Bounds b = boundsOf(tree);
    EXPECT_NEAR(b.min.x, lo.x, tol);
    EXPECT_NEAR(b.min.y, lo.y, tol);
    EXPECT_NEAR(b.min.z, lo.z, tol);
    EXPECT_NEAR(b.max.x, hi.x, tol);
    EXPECT_NEAR(b.max.y, hi.y, tol);
    EXPECT_NEAR(b.max.z, hi.z, tol);
}

template <class T>
T& withTransform(T& object, int32_t type, const Vec3& v)
{
    object.addTransform(std::make_unique<CsgTransform>(type, v));
    return object;
}

TEST(CsgPrimitives, ConstructorChecks)
{
    const Vec3 o(0, 0, 0), one(1, 1, 1);
    struct Case {
        std::function<void()> make;
        std::string message;
    } cases[] = {
        {[&] { CsgBox(nullptr, o, Vec3(1, 0, 1)); }, "cannot create box; volume is zero."},
        {[&] { CsgBox(nullptr, o, Vec3(1, 1, 5e-6f)); }, "cannot create box; volume is zero."},
        {[&] { CsgPyramid(nullptr, Vec3(2, 2, 2), Vec3(2, 3, 3)); }, "cannot create pyramid; volume is zero."},
        {[&] { CsgWedge(nullptr, one, one); }, "cannot create wedge; volume is zero."},
        {[&] { CsgSphere(nullptr, o, 0.0); }, "cannot create sphere; radius is zero."},
        {[&] { CsgSphere(nullptr, o, -5e-6); }, "cannot create sphere; radius is zero."},
        {[&] { CsgCylinder(nullptr, one, one, 1.0); }, "cannot create cylinder; length is zero."},
        // the length is checked before the radius
        {[&] { CsgCylinder(nullptr, one, one, 0.0); }, "cannot create cylinder; length is zero."},
        {[&] { CsgCylinder(nullptr, o, one, 1e-7); }, "cannot create cylinder; radius is zero."},
        {[&] { CsgSphere(nullptr, o, 1.0, CsgSphere::MAX_RESOLUTION + 1); },
         "cannot create sphere; resolution 1025 exceeds the limit of 1024."},
        {[&] { CsgCylinder(nullptr, o, one, 1.0, false, 100000); },
         "cannot create cylinder; segment count 100000 exceeds the limit of 4096."},
        {[&] { CsgCone(nullptr, o, 1.0, one, 0.0, false, 4097); },
         "cannot create cone; segment count 4097 exceeds the limit of 4096."},
        {[&] { CsgSphere(nullptr, o, INFINITY); }, "cannot create sphere; radius inf is not a finite number."},
        {[&] { CsgBox(nullptr, Vec3(-INFINITY, 0, 0), one); },
         "cannot create box; corner <-inf, 0, 0> is not a finite number."},
        // accepted
        {[&] { CsgSphere(nullptr, o, -1.0); }, ""},
        {[&] { CsgSphere(nullptr, o, 1.0, CsgSphere::MAX_RESOLUTION); }, ""},
        {[&] { CsgCone(nullptr, one, 0.0, one, 0.0); }, ""},
        {[&] { CsgCylinder(nullptr, o, one, -1.0, true, 0, 0); }, ""},
        {[&] { CsgBox(nullptr, one, o); }, ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(errorMessage(cases[i].make), cases[i].message) << "case " << i;
}

TEST(CsgPrimitives, FlatPolyhedraReportUnderTheirOwnNames)
{
    const Vec3 o(0, 0, 0), one(1, 1, 1);
    struct Case {
        std::function<void()> make;
        std::string kind;
        std::string location;
    } cases[] = {
        {[&] { CsgBox(nullptr, o, Vec3(1, 0, 1)); }, "box", "csg/csgbox' line 15"},
        {[&] { CsgBox(nullptr, Vec3(0, 0, 0), Vec3(1e-3f, 1e-3f, 1e-10f)); }, "box", "csg/csgbox' line 15"},
        {[&] { CsgPyramid(nullptr, Vec3(2, 2, 2), Vec3(2, 3, 3)); }, "pyramid", "csg/csgpyramid' line 17"},
        {[&] { CsgWedge(nullptr, one, one); }, "wedge", "csg/csgwedge' line 16"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        const std::string error = errorMessage(c.make);
        const std::string message = "cannot create " + c.kind + "; volume is zero.";
        EXPECT_EQ(error, message);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "\r\nASSERTION FAILURE\r\nexpression: '!math::eq(box.volume(), 0.0f)'\r\nmessage: '" + message +
                      "'\r\n[file '" + c.location + "]\r\n");
    }
}

TEST(CsgPrimitives, SmallSolidsAreAcceptedAndSheetsRefused)
{
    // Flatness is judged against the solid's own size: these volumes are all
    // below the tolerance, but only the sheets are flat.
    struct Case {
        Vec3 lo, hi;
        bool flat;
    } cases[] = {
        {{0, 0, 0}, {0.01f, 0.01f, 0.01f}, false},
        {{0.5f, 0.5f, 0}, {0.502f, 0.502f, 1.5f}, false}, // a thin rod
        {{-1e-5f, 0, 0}, {1e-5f, 2e-5f, 1e-5f}, false},
        {{1000, 1000, 1000}, {1000.01f, 1000.01f, 1000.01f}, false},
        {{0, 0, 0}, {1, 1, 5e-6f}, true},
        {{0, 0, 0}, {1e-3f, 1e-3f, 1e-10f}, true},
        {{0, 0, 0}, {0.01f, 0.01f, 0}, true},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(errorMessage([&] { CsgBox(nullptr, c.lo, c.hi); }).empty(), !c.flat) << c.hi.x << " " << c.hi.z;
        EXPECT_EQ(errorMessage([&] { CsgPyramid(nullptr, c.lo, c.hi); }).empty(), !c.flat) << c.hi.x << " " << c.hi.z;
        EXPECT_EQ(errorMessage([&] { CsgWedge(nullptr, c.lo, c.hi); }).empty(), !c.flat) << c.hi.x << " " << c.hi.z;
        testing::internal::GetCapturedStdout();
    }
}

TEST(CsgPrimitives, PolyhedraEncloseTheirSolids)
{
    CsgTime times;
    struct Case {
        std::unique_ptr<CsgObject> object;
        double volume;
        Vec3 inside, outside;
    } cases[] = {
        // corners in either order
        {std::make_unique<CsgBox>(nullptr, Vec3(1, 1, 1), Vec3(0, 0, 0)), 1.0, {0.5f, 0.99f, 0.5f}, {0.5f, 1.01f, 0.5f}},
        {std::make_unique<CsgBox>(nullptr, Vec3(-1, 2, 0), Vec3(3, 0, 0.5f)), 4.0, {2.9f, 1.9f, 0.1f}, {3.1f, 1, 0.25f}},
        // apex at (1, 1, 2)
        {std::make_unique<CsgPyramid>(nullptr, Vec3(0, 0, 0), Vec3(2, 1, 4)), 8.0 / 3.0, {1, 0.97f, 2}, {0.1f, 0.9f, 0.1f}},
        // ridge from (1, 1, 0) to (1, 1, 4)
        {std::make_unique<CsgWedge>(nullptr, Vec3(0, 0, 0), Vec3(2, 1, 4)), 4.0, {1, 0.97f, 0.01f}, {0.1f, 0.9f, 2}},
    };
    for (auto& c : cases) {
        const SpaceNodePtr tree = c.object->build(&times);
        ASSERT_TRUE(tree);
        EXPECT_TRUE(SpaceTree::consistent(tree));
        EXPECT_NEAR(volumeOf(tree), c.volume, 1e-5);
        EXPECT_EQ(locate(tree, c.inside.x, c.inside.y, c.inside.z), -1);
        EXPECT_EQ(locate(tree, c.outside.x, c.outside.y, c.outside.z), 1);
        EXPECT_NEAR(geometrycheck::winding(surfaceOf(tree), {c.inside.x, c.inside.y, c.inside.z}), 1.0, 1e-9);
    }

    const SpaceNodePtr pyramid = CsgPyramid(nullptr, Vec3(0, 0, 0), Vec3(2, 1, 4)).build(&times);
    expectBounds(pyramid, Vec3(0, 0, 0), Vec3(2, 1, 4));
    EXPECT_EQ(faceCount(pyramid), 5u);
}

TEST(CsgPrimitives, PolyhedraAreBuiltAtTheirCornersThenTransformed)
{
    CsgTime times;
    CsgBox moved(nullptr, Vec3(0, 0, 0), Vec3(1, 1, 1));
    withTransform(moved, TRANSFORM_TRANSLATE, Vec3(5, 0, 0));
    const SpaceNodePtr t = moved.build(&times);
    expectBounds(t, Vec3(5, 0, 0), Vec3(6, 1, 1));
    EXPECT_NEAR(volumeOf(t), 1.0, 1e-5);

    // scale, then a turn about Z: (0..2, 0..1, 0..1) becomes (-1..0, 0..2, 0..1)
    CsgBox turned(nullptr, Vec3(0, 0, 0), Vec3(1, 1, 1));
    withTransform(turned, TRANSFORM_SCALE, Vec3(2, 1, 1));
    withTransform(turned, TRANSFORM_ROTATE_DEGREES, Vec3(0, 0, -90));
    const SpaceNodePtr r = turned.build(&times);
    expectBounds(r, Vec3(-1, 0, 0), Vec3(0, 2, 1));
    EXPECT_NEAR(volumeOf(r), 2.0, 1e-5);
    EXPECT_EQ(locate(r, -0.5f, 1.5f, 0.5f), -1);
}

TEST(CsgPrimitives, MirroredBoxKeepsItsFacesOutward)
{
    CsgTime times;
    CsgBox box(nullptr, Vec3(1, 0, 0), Vec3(2, 1, 1));
    withTransform(box, TRANSFORM_SCALE, Vec3(-1, 1, 1));
    const SpaceNodePtr t = box.build(&times);
    expectBounds(t, Vec3(-2, 0, 0), Vec3(-1, 1, 1));
    EXPECT_EQ(locate(t, -1.5f, 0.5f, 0.5f), -1);
    EXPECT_NEAR(volumeOf(t), 1.0, 1e-5);
    // each face winds counter-clockwise seen from the side its plane faces
    const FaceList faces = collectBoundaryFaces(t);
    for (const Face& f : *faces) {
        geometrycheck::Polygon p;
        for (const Vertex& v : f->vertices())
            p.push_back({v.x, v.y, v.z});
        const geometrycheck::P3 n = geometrycheck::newell(p);
        const Vec3 pn = f->plane().normal();
        EXPECT_GT(n.x * pn.x + n.y * pn.y + n.z * pn.z, 0.0);
    }
}

TEST(CsgSphere, TessellationAndPlacement)
{
    CsgTime times;
    CsgSphere unit(nullptr, Vec3(0, 0, 0), 1.0);
    const SpaceNodePtr t = unit.build(&times);
    EXPECT_EQ(faceCount(t), 256u);
    EXPECT_NEAR(volumeOf(t), geometrycheck::tessellatedSphereVolume(1.0, 16), 1e-4);
    EXPECT_EQ(locate(t, 0, 0.99f, 0), -1);
    EXPECT_EQ(locate(t, 0.75f, 0.75f, 0), 1);

    const SpaceNodePtr three = CsgSphere(nullptr, Vec3(0, 0, 0), 1.0, 3).build(&times);
    EXPECT_EQ(faceCount(three), 9u);
    EXPECT_NEAR(volumeOf(three), geometrycheck::tessellatedSphereVolume(1.0, 3), 1e-5);

    // moved to its centre first, then transformed as written
    CsgSphere up(nullptr, Vec3(5, 0, 0), 1.0, 8);
    withTransform(up, TRANSFORM_TRANSLATE, Vec3(0, 2, 0));
    expectBounds(up.build(&times), Vec3(4, 1, -1), Vec3(6, 3, 1), 0.1f);
    EXPECT_EQ(locate(up.build(&times), 5, 2, 0), -1);

    CsgSphere big(nullptr, Vec3(5, 0, 0), 1.0, 8);
    withTransform(big, TRANSFORM_SCALE, Vec3(2, 2, 2));
    const SpaceNodePtr b = big.build(&times);
    EXPECT_EQ(locate(b, 10, 0, 0), -1);
    EXPECT_EQ(locate(b, 10, 1.9f, 0), -1);
    EXPECT_NEAR(volumeOf(b), 8 * geometrycheck::tessellatedSphereVolume(1.0, 8), 1e-3);
}

// A large radius puts the sphere's vertices where float rounding exceeds the
// tolerance; the tree must still build and enclose the scaled solid.
TEST(CsgSphere, LargeRadiusBuildsTheScaledSolid)
{
    CsgTime times;
    for (const double radius : {120.0, 400.0, 900.0}) {
        const SpaceNodePtr t = CsgSphere(nullptr, Vec3(0, 0, 0), radius).build(&times);
        const double expected = radius * radius * radius * geometrycheck::tessellatedSphereVolume(1.0, 16);
        EXPECT_NEAR(volumeOf(t), expected, 1e-5 * expected) << radius;
        EXPECT_EQ(locate(t, 0, 0.99f * static_cast<float>(radius), 0), -1) << radius;
        EXPECT_EQ(locate(t, 0, 1.01f * static_cast<float>(radius), 0), 1) << radius;
    }
}

TEST(CsgCylinder, TessellationAndAxes)
{
    CsgTime times;
    const double v32 = polygonFrustumVolume(32, 1, 1, 2);
    struct Case {
        Vec3 base, cap;
        Vec3 lo, hi;   // bounds of the surface (the ends' discs)
        Vec3 inside;
    } cases[] = {
        {{0, 0, 0}, {0, 2, 0}, {-1, 0, -1}, {1, 2, 1}, {0, 1.99f, 0}},
        {{0, 0, 0}, {2, 0, 0}, {0, -1, -1}, {2, 1, 1}, {1.99f, 0, 0}},
        // exactly along -Y
        {{0, 2, 0}, {0, 0, 0}, {-1, 0, -1}, {1, 2, 1}, {0, 0.01f, 0}},
        {{0, 0, 3}, {0, 0, 1}, {-1, -1, 1}, {1, 1, 3}, {0, 0, 1.01f}},
    };
    for (const auto& c : cases) {
        const SpaceNodePtr t = CsgCylinder(nullptr, c.base, c.cap, 1.0).build(&times);
        EXPECT_EQ(faceCount(t), 34u);
        EXPECT_NEAR(volumeOf(t), v32, 1e-4);
        expectBounds(t, c.lo, c.hi);
        EXPECT_EQ(locate(t, c.inside.x, c.inside.y, c.inside.z), -1);
        EXPECT_TRUE(SpaceTree::consistent(t));
    }

    // an oblique axis: the midpoint is inside, a point beyond the cap outside
    const Vec3 base(1, 1, 1), cap(3, 2, -1);
    const SpaceNodePtr oblique = CsgCylinder(nullptr, base, cap, 0.5, false, 12).build(&times);
    EXPECT_NEAR(volumeOf(oblique), polygonFrustumVolume(12, 0.5, 0.5, 3.0), 1e-4);
    EXPECT_EQ(locate(oblique, 2, 1.5f, 0), -1);
    EXPECT_EQ(locate(oblique, 3.2f, 2.1f, -1.2f), 1);

    // "open", the second count and the radius' sign change nothing
    const SpaceNodePtr plain = CsgCylinder(nullptr, Vec3(0, 0, 0), Vec3(0, 1, 0), 0.5, false, 12, 1).build(&times);
    const SpaceNodePtr other = CsgCylinder(nullptr, Vec3(0, 0, 0), Vec3(0, 1, 0), -0.5, true, 12, 3).build(&times);
    EXPECT_EQ(faceCount(plain), faceCount(other));
    EXPECT_NEAR(volumeOf(plain), volumeOf(other), 1e-6);
}

TEST(CsgCone, TessellationAndPlacement)
{
    CsgTime times;
    // the base point applies also when the axis already points along +Y
    const SpaceNodePtr pointed = CsgCone(nullptr, Vec3(3, 0, 0), 1.0, Vec3(3, 2, 0), 0.0).build(&times);
    EXPECT_EQ(faceCount(pointed), 33u);
    EXPECT_NEAR(volumeOf(pointed), polygonFrustumVolume(32, 1, 0, 2), 1e-4);
    expectBounds(pointed, Vec3(2, 0, -1), Vec3(4, 2, 1));
    EXPECT_EQ(locate(pointed, 3, 0.01f, 0), -1);
    EXPECT_EQ(locate(pointed, 3, 1.9f, 0), -1);
    EXPECT_EQ(locate(pointed, 3.6f, 1.0f, 0), 1);

    // standing on its apex
    const SpaceNodePtr apexDown = CsgCone(nullptr, Vec3(0, 0, 0), 0.0, Vec3(0, 1, 0), 1.0).build(&times);
    EXPECT_NEAR(volumeOf(apexDown), polygonFrustumVolume(32, 0, 1, 1), 1e-4);
    EXPECT_EQ(locate(apexDown, 0, 0.9f, 0), -1);
    EXPECT_EQ(locate(apexDown, 0, 0.05f, 0.5f), 1);

    // a frustum along X moved by its transform
    CsgCone frustum(nullptr, Vec3(0, 0, 0), 2.0, Vec3(3, 0, 0), 1.0, false, 16);
    withTransform(frustum, TRANSFORM_TRANSLATE, Vec3(0, 0, 10));
    const SpaceNodePtr f = frustum.build(&times);
    EXPECT_NEAR(volumeOf(f), polygonFrustumVolume(16, 2, 1, 3), 1e-3);
    EXPECT_EQ(locate(f, 0.1f, 1.8f, 10), -1);
    EXPECT_EQ(locate(f, 2.9f, 1.8f, 10), 1);
}

TEST(CsgPrimitives, DegenerateRoundSolidsAddNoGeometryAndWarnOnce)
{
    CsgTime times;
    struct Case {
        std::unique_ptr<CsgObject> object;
        const char* named;
    } cases[] = {
        {std::make_unique<CsgCylinder>(nullptr, Vec3(0, 0, 0), Vec3(0, 1, 0), 1.0, false, 2), "cylinder"},
        {std::make_unique<CsgCylinder>(nullptr, Vec3(0, 0, 0), Vec3(0, 1, 0), 1.0, false, -5), "cylinder"},
        {std::make_unique<CsgCone>(nullptr, Vec3(1, 2, 3), 1.0, Vec3(1, 2, 3), 0.5), "cone"},
        {std::make_unique<CsgCone>(nullptr, Vec3(0, 0, 0), 1.0, Vec3(0, 1, 0), 0.5, false, 0), "cone"},
        {std::make_unique<CsgCone>(nullptr, Vec3(0, 0, 0), 0.0, Vec3(0, 1, 0), 0.0), "cone"},
        {std::make_unique<CsgSphere>(nullptr, Vec3(0, 0, 0), 1.0, 2), "sphere"},
    };
    for (auto& c : cases) {
        testing::internal::CaptureStderr();
        const SpaceNodePtr first = c.object->build(&times);
        const SpaceNodePtr second = c.object->build(&times);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(first, outLeaf());
        EXPECT_EQ(second, outLeaf());
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(err.rfind("warning: ", 0), 0u) << err;
        EXPECT_NE(err.find(c.named), std::string::npos) << err;
    }
}

} // namespace
