/*
 * Tests planes stored as a * x + b * y + c * z + d = 0: building them from points, normalising,
 * classifying points, intersecting, and carrying them through a MatrixPair. Points travel by the
 * pair's forward matrix while the plane's coefficients are multiplied by its inverse and then
 * normalised, which keeps points on their side even under uneven scales and mirrors. Failures in
 * set, normalize and transform must raise runtime_error and leave the plane as it was. Sentinel
 * outputs reveal whether an intersection wrote a result.
 */
#include "math/plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

// Passing 0 as tol demands exact coefficients, which is how the tests show that a plane was left
// untouched.
void expectPlane(const Plane& p, float a, float b, float c, float d, float tol = 1e-6f)
{
    EXPECT_NEAR(p.a, a, tol);
    EXPECT_NEAR(p.b, b, tol);
    EXPECT_NEAR(p.c, c, tol);
    EXPECT_NEAR(p.d, d, tol);
}

void expectNear(const Vec3& got, const Vec3& want, float tol = 1e-5f)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// Runs f, expecting std::runtime_error with the given message.
template <class F>
void expectError(F f, const std::string& message)
{
    // An exception of another type is not caught here and fails the test through the framework.
    // The comparison with a std::string checks the text of what(), not its address.
    try {
        f();
        ADD_FAILURE() << "no exception, expected: " << message;
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(e.what(), message);
    }
}

// Both messages are compared in full, so the spacing around the colons is part of what is
// expected.
const std::string SET_ERROR = "PlaneT::set() : vertices are invalid";
const std::string NORMALIZE_ERROR = "PlaneT:: normalize() : plane equation is invalid";

TEST(Plane, DefaultIsYZeroWithNormalPlusY)
{
    expectPlane(Plane(), 0, 1, 0, 0, 0);
    EXPECT_EQ(Plane().side(Vec3(0, 2, 0)), math::POSITIVE);
}

TEST(Plane, SetFollowsTheRightHandRule)
{
    Plane p;
    // The normal is (p1 - p0) x (p2 - p0): X x Y gives +Z, and swapping the last two points gives
    // -Z.
    p.set(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0));
    expectPlane(p, 0, 0, 1, 0, 0);
    p.set(Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(1, 0, 0));
    expectPlane(p, 0, 0, -1, 0, 0);
    // A tilted plane: unit normal, all three points on it.
    const Vec3 q0(1, 2, 3), q1(4, -1, 2), q2(0, 5, -2);
    p.set(q0, q1, q2);
    EXPECT_NEAR(std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c), 1.0, 1e-6);
    for (const Vec3& q : {q0, q1, q2})
        EXPECT_NEAR(p.distance(q), 0.0, 1e-5);
    const Vec3 n = cross(q1 - q0, q2 - q0);
    // Here n is (18, 16, 6), about 24.8 long, so q0 + n lies that far out on the positive side. A
    // reversed normal would make the distance negative.
    EXPECT_GT(p.distance(q0 + n), 0.0);
}

TEST(Plane, SetRejectsDegenerateTrianglesAndKeepsThePlane)
{
    // Points in a line, repeated points and a tiny triangle all give a cross product whose length
    // is within the tolerance of zero, so no direction can be trusted. The old plane must survive
    // the throw.
    const Vec3 triples[][3] = {
        {Vec3(0, 0, 0), Vec3(1, 1, 1), Vec3(2, 2, 2)},
        {Vec3(1, 2, 3), Vec3(1, 2, 3), Vec3(4, 5, 6)},
        {Vec3(5, 5, 5), Vec3(5, 5, 5), Vec3(5, 5, 5)},
        {Vec3(0, 0, 0), Vec3(1e-3f, 0, 0), Vec3(0, 1e-3f, 0)}, // normal 1e-6 long
    };
    for (const auto& t : triples) {
        Plane p(1, 0, 0, -4);
        expectError([&] { p.set(t[0], t[1], t[2]); }, SET_ERROR);
        expectPlane(p, 1, 0, 0, -4, 0);
    }
    // Just large enough a triangle is accepted.
    Plane p;
    // Legs of 1e-2 give a normal 1e-4 long, well above the tolerance. A test on the squared
    // length, 1e-8, would refuse this triangle.
    EXPECT_NO_THROW(p.set(Vec3(0, 0, 0), Vec3(1e-2f, 0, 0), Vec3(0, 1e-2f, 0)));
    expectPlane(p, 0, 0, 1, 0);
}

TEST(Plane, NaNVerticesAreReportedAndRaised)
{
    const float nan = std::nanf("");
    Plane p(1, 0, 0, -4);
    // NaN input is also reported on standard output before the throw. Each capture must be ended
    // by GetCapturedStdout before the next one starts, since the framework allows one at a time.
    testing::internal::CaptureStdout();
    expectError([&] { p.set(Vec3(0, 0, 0), Vec3(nan, 0, 0), Vec3(0, 1, 0)); }, SET_ERROR);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\r\nASSERTION FAILURE\r\n"), std::string::npos) << out;
    // The match stops before the line number, so code in the plane source can move without
    // breaking this test.
    EXPECT_NE(out.find("message: '" + SET_ERROR + "'\r\n[file 'math/plane' line "), std::string::npos) << out;
    expectPlane(p, 1, 0, 0, -4, 0);

    Plane q(nan, 0, 1, 0);
    testing::internal::CaptureStdout();
    expectError([&] { q.normalize(); }, NORMALIZE_ERROR);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ASSERTION FAILURE"), std::string::npos);

    Plane r(0, 1, 0, -1);
    MatrixPair broken;
    // The normal comes out as a sound (0, 1, 0) and just d becomes infinite, so checking the
    // normal alone would not catch this.
    broken.inverse(3, 1) = std::numeric_limits<float>::infinity();
    testing::internal::CaptureStdout();
    expectError([&] { r.transform(broken); }, NORMALIZE_ERROR);
    testing::internal::GetCapturedStdout();
    expectPlane(r, 0, 1, 0, -1, 0);
}

TEST(Plane, Normalize)
{
    Plane p(0, 2, 0, 4);
    p.normalize();
    expectPlane(p, 0, 1, 0, 2, 0);

    Plane zero(0, 0, 0, 5);
    expectError([&] { zero.normalize(); }, NORMALIZE_ERROR);
    expectPlane(zero, 0, 0, 0, 5, 0);

    // Within the tolerance of unit length: left exactly as it is.
    Plane near(1.000003f, 0, 0, 5);
    // Dividing anyway would change a to 1 and d to about 4.999985, which the zero tolerance below
    // would catch.
    near.normalize();
    expectPlane(near, 1.000003f, 0, 0, 5, 0);
    // Past it: scaled, d included.
    Plane past(1.00002f, 0, 0, 5);
    past.normalize();
    EXPECT_FLOAT_EQ(past.a, 1.0f);
    EXPECT_FLOAT_EQ(past.d, 5.0f / 1.00002f);
}

TEST(Plane, OppositeAndTolerantEquality)
{
    const Plane p(0, 1, 0, 2);
    const Plane o = p.opposite();
    expectPlane(o, 0, -1, 0, -2, 0);
    EXPECT_FALSE(p == o);
    EXPECT_TRUE(p != o);
    EXPECT_TRUE(p == o.opposite());
    // The limit for d is 7.6e-6 * 3 = 2.28e-5, so a gap of 2e-5 passes and 3e-5 fails.
    EXPECT_TRUE(p == Plane(0, 1.000001f, 0, 2.00002f));  // d scaled by |2| + 1
    EXPECT_FALSE(p == Plane(0, 1, 0, 2.00003f));
    EXPECT_FALSE(p == Plane(1e-5f, 1, 0, 2));
    // P's coefficients set the scale.
    EXPECT_TRUE(Plane(0, 1, 0, 7.60002e-6f) == Plane(0, 1, 0, 0));
    EXPECT_FALSE(Plane(0, 1, 0, 0) == Plane(0, 1, 0, 7.60002e-6f));
    // opposite() refuses a plane without a direction, with the same error as normalize().
    expectError([] { Plane(0, 0, 0, 1).opposite(); }, NORMALIZE_ERROR);
}

TEST(Plane, SideUsesTheToleranceOfTheDistance)
{
    const Plane p;
    // The distance is 7.6e-6 and the limit scaled by it is about 7.60006e-6, so the point still
    // counts as on the plane.
    EXPECT_EQ(p.side(Vec3(3, 7.6e-6f, -2)), math::ZERO);
    EXPECT_EQ(p.side(Vec3(3, -7.6e-6f, -2)), math::ZERO);
    EXPECT_EQ(p.side(Vec3(3, 1e-5f, -2)), math::POSITIVE);
    EXPECT_EQ(p.side(Vec3(3, -1e-5f, -2)), math::NEGATIVE);
    EXPECT_EQ(p.sideSingle(Vec3(3, 7.6e-6f, -2)), math::ZERO);
    EXPECT_EQ(p.sideSingle(Vec3(3, 1e-5f, -2)), math::POSITIVE);
    // The tolerance scales with the distance, not with the coordinates: one
    // float step above z = 100 (7.63e-6) is already off the plane.
    const Plane shifted(0, 0, 1, -100);
    // Comparing z with 100 through math::eq would allow about 7.7e-4 and call this point on the
    // plane.
    EXPECT_EQ(shifted.side(Vec3(0, 0, std::nextafter(100.0f, 200.0f))), math::POSITIVE);
    EXPECT_EQ(shifted.side(Vec3(0, 0, 100.0f)), math::ZERO);
    EXPECT_DOUBLE_EQ(Plane(1, 0, 0, -2).distance(Vec3(5, 9, 9)), 3.0);
    EXPECT_FLOAT_EQ(Plane(1, 0, 0, -2).distanceSingle(Vec3(5, 9, 9)), 3.0f);
}

TEST(Plane, DistanceIsEvaluatedInDouble)
{
    // Single precision loses the small offset next to the large terms.
    const Plane p(0.6f, 0.8f, 0, -1000.0f);
    // Nominally 600 + 400 - 1000 is 0. What remains is the rounding in 0.6f and 0.8f, about 3e-5,
    // while neighbouring floats near 1000 are 6.1e-5 apart.
    const Vec3 q(1000.0f, 500.0f, 0.0f);
    const double exact = static_cast<double>(p.a) * q.x + static_cast<double>(p.b) * q.y + p.d;
    EXPECT_DOUBLE_EQ(p.distance(q), exact);
}

TEST(Plane, IntersectSegment)
{
    const Plane p;
    const Vec3 sentinel(9, 9, 9);
    // expected is the side p0 lies on when the segment reaches the plane from off it, and ZERO
    // otherwise. With pointSet false the output must keep its sentinel.
    struct Case {
        Vec3 p0, p1;
        math::Sign expected;
        bool pointSet;
        Vec3 point;
    };
    // Starting on the plane gives ZERO and no point, while ending on it counts as a crossing.
    // Segments joined end to end thus report a shared point on the plane once, not twice. In the
    // slanted case p0 is 3 above and p1 is 1 below, so the crossing is 3/4 along: x = 1 + 4 * 0.75
    // = 4.
    const Case cases[] = {
        {Vec3(0, -1, 0), Vec3(0, 1, 0), math::NEGATIVE, true, Vec3(0, 0, 0)},
        {Vec3(0, 1, 0), Vec3(0, -1, 0), math::POSITIVE, true, Vec3(0, 0, 0)},
        {Vec3(0, 0, 0), Vec3(0, 1, 0), math::ZERO, false, Vec3()},
        {Vec3(0, 1, 0), Vec3(0, 0, 0), math::POSITIVE, true, Vec3(0, 0, 0)},
        {Vec3(0, 1, 0), Vec3(1, 2, 0), math::ZERO, false, Vec3()},
        {Vec3(0, -1, 0), Vec3(1, -2, 0), math::ZERO, false, Vec3()},
        {Vec3(1, 3, 2), Vec3(5, -1, 2), math::POSITIVE, true, Vec3(4, 0, 2)},
        {Vec3(0, 1, 0), Vec3(2, -5e-6f, 0), math::POSITIVE, true, Vec3(2, -5e-6f, 0)}, // ends on it
    };
    for (const Case& c : cases) {
        // The float, double-output and single-precision versions must agree on both the returned
        // side and whether they write.
        Vec3 point = sentinel, pointSingle = sentinel;
        Vec3d pointDouble(9, 9, 9);
        EXPECT_EQ(p.intersectSegment(c.p0, c.p1, point), c.expected);
        EXPECT_EQ(p.intersectSegment(c.p0, c.p1, pointDouble), c.expected);
        EXPECT_EQ(p.intersectSegmentSingle(c.p0, c.p1, pointSingle), c.expected);
        const Vec3 want = c.pointSet ? c.point : sentinel;
        expectNear(point, want);
        expectNear(pointDouble.toFloat(), want);
        expectNear(pointSingle, want);
    }
}

TEST(Plane, IntersectLine)
{
    const Plane p(0, 0, 1, -2); // z = 2
    Vec3 point(9, 9, 9);
    // The infinite line: the crossing may lie outside p0..p1.
    EXPECT_TRUE(p.intersectLine(Vec3(1, 1, 0), Vec3(1, 2, 1), point));
    expectNear(point, Vec3(1, 3, 2));
    point = Vec3(9, 9, 9);
    EXPECT_TRUE(p.intersectLineSingle(Vec3(1, 1, 0), Vec3(1, 2, 1), point));
    expectNear(point, Vec3(1, 3, 2));

    // Parallel lines, including a slope within the tolerance, leave the output alone.
    for (const Vec3& end : {Vec3(5, 0, 0), Vec3(5, 0, 7e-6f)}) {
        Vec3 untouched(9, 9, 9), untouchedSingle(9, 9, 9);
        // For the second end the crossing would be some 286,000 segment lengths away, so a rise of
        // 7e-6 is treated as none.
        EXPECT_FALSE(p.intersectLine(Vec3(0, 0, 0), end, untouched));
        EXPECT_FALSE(p.intersectLineSingle(Vec3(0, 0, 0), end, untouchedSingle));
        expectNear(untouched, Vec3(9, 9, 9), 0);
        expectNear(untouchedSingle, Vec3(9, 9, 9), 0);
    }
}

TEST(Plane, IntersectPlane)
{
    const Plane x1(1, 0, 0, -1), y2(0, 1, 0, -2);
    Vec3 a, b;
    ASSERT_TRUE(x1.intersectPlane(y2, a, b));
    // The first point lies on both planes and the second is the first plus the cross product of
    // the normals, here (0, 0, 1).
    expectNear(a, Vec3(1, 2, 0), 0);
    expectNear(b, Vec3(1, 2, 1), 0);

    Plane tilted, other;
    tilted.set(Vec3(0, 0, 1), Vec3(1, 0, 2), Vec3(0, 1, 1.5f));
    other.set(Vec3(3, 0, 0), Vec3(3, 1, 0), Vec3(2, 0, 1));
    ASSERT_TRUE(tilted.intersectPlane(other, a, b));
    for (const Vec3& q : {a, b}) {
        EXPECT_NEAR(tilted.distance(q), 0.0, 1e-5);
        EXPECT_NEAR(other.distance(q), 0.0, 1e-5);
    }
    // The step between the points is not normalised: its length is the sine of the angle between
    // the planes, so it shrinks as they near parallel.
    expectNear(b - a, cross(tilted.normal(), other.normal()));

    const Vec3 sentinel(9, 9, 9);
    a = b = sentinel;
    EXPECT_FALSE(x1.intersectPlane(x1, a, b));                  // the very same plane
    EXPECT_FALSE(x1.intersectPlane(Plane(1, 0, 0, 5), a, b));   // parallel, same way
    EXPECT_FALSE(x1.intersectPlane(Plane(-1, 0, 0, 5), a, b));  // parallel, opposite way
    // Normals 0.004 rad apart: the cosine is 1 within the tolerance, though
    // the determinant alone (1.6e-5) would not call them parallel.
    const Plane nearlyParallel(std::sqrt(1.0f - 0.004f * 0.004f), 0.004f, 0, 5);
    // The cosine is about 1 - 8e-6, inside the 1.52e-5 allowed around 1. At 0.01 rad in the next
    // check it is 1 - 5e-5, which is outside, so those planes do intersect.
    EXPECT_FALSE(x1.intersectPlane(nearlyParallel, a, b));
    EXPECT_TRUE(x1.intersectPlane(Plane(std::sqrt(1.0f - 0.01f * 0.01f), 0.01f, 0, 5), a, b));
    a = b = sentinel;
    expectNear(a, sentinel, 0);
    expectNear(b, sentinel, 0);
}

TEST(Plane, CarriedThroughAPairKeepsItsPointsAndSides)
{
    // Uneven factors matter here: a normal moved like an ordinary direction would no longer be
    // perpendicular to the moved plane.
    MatrixPair scaleRotate = MatrixPair::scale(2, 0.5f, 3);
    scaleRotate.compose(MatrixPair::rotationZ(0.8f)).compose(MatrixPair::translation(1, -2, 5));
    // A mirror reverses the winding of the three points, so rebuilding the plane from its moved
    // points would flip the normal. Carrying the coefficients must keep the positive side.
    MatrixPair mirror = MatrixPair::scale(-1, 1, 1);
    mirror.compose(MatrixPair::rotationX(-0.4f));
    const MatrixPair pairs[] = {MatrixPair(), scaleRotate, mirror,
                                MatrixPair::rotationBetween(Vec3(0, 1, 0), normalize(Vec3(1, 1, 0)))};

    const Vec3 q0(1, 2, 3), q1(4, -1, 2), q2(0, 5, -2);
    const Vec3 above = q0 + cross(q1 - q0, q2 - q0);
    for (const MatrixPair& pair : pairs) {
        Plane p;
        p.set(q0, q1, q2);
        const Plane moved = p.transformed(pair);
        EXPECT_NEAR(std::sqrt(moved.a * moved.a + moved.b * moved.b + moved.c * moved.c), 1.0, 1e-5);
        for (const Vec3& q : {q0, q1, q2})
            EXPECT_NEAR(moved.distance(transformPoint(q, pair.forward)), 0.0, 1e-4);
        EXPECT_EQ(moved.side(transformPoint(above, pair.forward)), math::POSITIVE);
    }
}

TEST(Plane, StrongScalesStillNormalise)
{
    // Carried through these, a unit normal comes out far shorter (1/400^2 in
    // squared length) or far longer than the tolerance around 1.
    struct Case {
        Vec3 factors;
        Plane plane;
        Plane expected;
    } cases[] = {
        {{400, 400, 400}, Plane(0, 1, 0, -1), Plane(0, 1, 0, -400)},
        {{1000, 1, 1}, Plane(1, 0, 0, -1), Plane(1, 0, 0, -1000)},
        {{1000, 1, 1}, Plane(0, 0, -1, 2), Plane(0, 0, -1, 2)},
        {{1e-3f, 1e-3f, 1e-3f}, Plane(0, 1, 0, -1), Plane(0, 1, 0, -1e-3f)},
        {{4096, 4096, 4096}, Plane(0.6f, 0.8f, 0, -5), Plane(0.6f, 0.8f, 0, -5 * 4096.0f)},
        {{1e-6f, 1e-6f, 1e-6f}, Plane(0.6f, 0.8f, 0, -5), Plane(0.6f, 0.8f, 0, -5e-6f)},
    };
    for (const Case& c : cases) {
        // For the factor 400 the inverse gives (0, 1/400, 0, -1), and dividing by the length 1/400
        // yields (0, 1, 0, -400). The squared length, 6.25e-6, is already within the tolerance of
        // zero, so testing that instead of the length would reject a valid plane.
        const Plane moved = c.plane.transformed(MatrixPair::scale(c.factors));
        // The allowance grows with d because float steps do: near 20480 they are about 0.002.
        expectPlane(moved, c.expected.a, c.expected.b, c.expected.c, c.expected.d,
                    1e-6f * (1 + std::fabs(c.expected.d)));
    }
    // A stretch along x tilts a slanted normal towards y and z.
    const Plane slanted = Plane(0.6f, 0.8f, 0, 0).transformed(MatrixPair::scale(1000, 1, 1));
    // The inverse turns 0.6 into 0.0006 and leaves 0.8 alone, so the normal becomes roughly
    // (0.00075, 1, 0).
    expectPlane(slanted, 0.6f / 1000 / std::hypot(0.6f / 1000, 0.8f), 0.8f / std::hypot(0.6f / 1000, 0.8f), 0, 0);
}

TEST(Plane, TransformPlaneAloneDoesNotNormalise)
{
    const Plane p(0, 1, 0, -1); // y = 1
    // (0, 0.5, 0, -1) still describes y = 2, but its distances would come out halved until it is
    // normalised, as transformed() does below.
    const Plane scaled = transformPlane(p, MatrixPair::scale(2, 2, 2).inverse);
    expectPlane(scaled, 0, 0.5f, 0, -1, 0);
    const Plane carried = p.transformed(MatrixPair::scale(2, 2, 2));
    expectPlane(carried, 0, 1, 0, -2);
    // Column-vector product: a' from row 0 of M, d' from row 3.
    Matrix4 m;
    m(0, 1) = 3;
    m(3, 1) = 4;
    // With b = 1 and d = -1, a' is 3 * 1 = 3 and d' is 4 * 1 - 1 = 3. Using the transpose would
    // leave a at 0.
    const Plane t = transformPlane(p, m);
    expectPlane(t, 3, 1, 0, 3, 0);

    Plane collapsed(0, 1, 0, -1);
    Matrix4 zero;
    // Clearing this entry of the inverse wipes out the plane's one nonzero normal component, so
    // nothing is left to normalise and the old coefficients must remain.
    zero(1, 1) = 0;
    expectError([&] { collapsed.transform(MatrixPair(Matrix4(), zero)); }, NORMALIZE_ERROR);
    expectPlane(collapsed, 0, 1, 0, -1, 0);
}

} // namespace
