/*
 * Checks the vector, bounding box and vertex arithmetic against small numbers worked out by hand.
 * The box tests read corners component by component, while the vertex tests build numbered
 * vertices, blend them and compare the result exactly, so that an end returned unchanged can be
 * told from one that is merely close. Closeness itself is tested separately, through the tolerant
 * comparisons. The tests share helpers but no state, so they can run in any order.
 */
#include "math/vec3.h"
#include "math/bounds.h"
#include "math/vertex.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

TEST(Vec3, CrossFollowsTheRightHandRule)
{
    const Vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    const Vec3 xy = cross(x, y), yx = cross(y, x), yz = cross(y, z);
    EXPECT_EQ(xy.z, 1.0f);
    EXPECT_EQ(yx.z, -1.0f);
    EXPECT_EQ(yz.x, 1.0f);
    // The cross product is (2x6 - 3x5, 3x4 - 1x6, 1x5 - 2x4) = (-3, 6, -3); the dot product is 4 +
    // 10 + 18 = 32.
    const Vec3 c = cross(Vec3(1, 2, 3), Vec3(4, 5, 6));
    EXPECT_FLOAT_EQ(c.x, -3.0f);
    EXPECT_FLOAT_EQ(c.y, 6.0f);
    EXPECT_FLOAT_EQ(c.z, -3.0f);
    EXPECT_FLOAT_EQ(dot(Vec3(1, 2, 3), Vec3(4, 5, 6)), 32.0f);
    EXPECT_FLOAT_EQ(length(Vec3(2, 3, 6)), 7.0f);
}

TEST(Vec3, NormalizeLeavesTheZeroVectorAlone)
{
    const Vec3 n = normalize(Vec3(3, 0, 4));
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.z, 0.8f);
    // Dividing by the zero length would give NaN, which fails the equality checks below.
    const Vec3 zero = normalize(Vec3(0, 0, 0));
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
    // Tiny but non-zero vectors are still scaled to unit length.
    EXPECT_FLOAT_EQ(length(normalize(Vec3(1e-10f, 0, 0))), 1.0f);
}

TEST(Vec3, EqualityIsTolerantAndScaledByTheFirstVector)
{
    // The figures fit a tolerance of 7.6e-6 x (1 + |first component|): about 0.00077 for 100, so a
    // gap of 0.0007 passes and 0.0008 does not.
    EXPECT_TRUE(Vec3(100, 0, 0) == Vec3(100.0007f, 0, 0));
    EXPECT_FALSE(Vec3(100, 0, 0) == Vec3(100.0008f, 0, 0));
    EXPECT_TRUE(Vec3(1, 2, 3) != Vec3(1, 2, 3.001f));
    // Each component decides on its own.
    EXPECT_FALSE(Vec3(100, 0, 0) == Vec3(100, 0.0007f, 0));
    // Equality is not symmetric: a first value of 7.60002e-6 widens the tolerance just past the
    // gap, while a first value of 0 leaves it just short.
    EXPECT_TRUE(Vec3(7.60002e-6f, 0, 0) == Vec3(0, 0, 0));
    EXPECT_FALSE(Vec3(0, 0, 0) == Vec3(7.60002e-6f, 0, 0));
}

TEST(Vec3, ComponentwiseMinAndMax)
{
    const Vec3 lo = min(Vec3(1, -2, 3), Vec3(0, 5, 3));
    const Vec3 hi = max(Vec3(1, -2, 3), Vec3(0, 5, 3));
    EXPECT_EQ(lo.x, 0.0f);
    EXPECT_EQ(lo.y, -2.0f);
    EXPECT_EQ(lo.z, 3.0f);
    EXPECT_EQ(hi.x, 1.0f);
    EXPECT_EQ(hi.y, 5.0f);
    EXPECT_EQ(hi.z, 3.0f);
}

TEST(Bounds, StartsEmptyAndGrowsByPointsAndBoxes)
{
    Bounds box;
    EXPECT_TRUE(box.isEmpty());
    // With the extremes inverted, the first point added becomes both min and max.
    EXPECT_EQ(box.min.x, FLT_MAX);
    EXPECT_EQ(box.max.z, -FLT_MAX);
    box.add(Vec3(1, 2, 3));
    EXPECT_FALSE(box.isEmpty());
    EXPECT_EQ(box.min.y, 2.0f);
    EXPECT_EQ(box.max.y, 2.0f);
    box.add(Vec3(-1, 5, 0));
    EXPECT_EQ(box.min.x, -1.0f);
    EXPECT_EQ(box.min.z, 0.0f);
    EXPECT_EQ(box.max.y, 5.0f);
    EXPECT_EQ(box.max.z, 3.0f);

    Bounds merged = box;
    merged.add(Bounds()); // an empty box adds nothing
    EXPECT_EQ(merged.min.x, -1.0f);
    EXPECT_EQ(merged.max.z, 3.0f);
    // The box so far is (-1, 2, 0) to (1, 5, 3). Sides move only outwards, so max.y keeps its 5
    // against the new box's 1.
    merged.add(Bounds(Vec3(0, 0, -4), Vec3(9, 1, 1)));
    EXPECT_EQ(merged.min.z, -4.0f);
    EXPECT_EQ(merged.max.x, 9.0f);
    EXPECT_EQ(merged.max.y, 5.0f);
}

// Eight consecutive values, so that a swapped or forgotten component shows.
Vertex makeVertex(float base)
{
    Vertex v;
    v.x = base;
    v.y = base + 1;
    v.z = base + 2;
    v.nx = base + 3;
    v.ny = base + 4;
    v.nz = base + 5;
    v.u = base + 6;
    v.v = base + 7;
    return v;
}

// Compares all eight components exactly; Vertex's own == looks at the position alone and would let
// a wrong normal, u or v pass.
void expectSameVertex(const Vertex& got, const Vertex& want)
{
    const float g[8] = {got.x, got.y, got.z, got.nx, got.ny, got.nz, got.u, got.v};
    const float w[8] = {want.x, want.y, want.z, want.nx, want.ny, want.nz, want.u, want.v};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(g[i], w[i]) << "component " << i;
}

TEST(Vertex, InterpolateSnapsToTheEndsWithinTheTolerance)
{
    // Neither 0.3 nor 10.7 is exact in float, so a blend at the ends could round; the exact
    // comparison asks for the end itself.
    const Vertex a = makeVertex(0.3f), b = makeVertex(10.7f);
    expectSameVertex(interpolate(a, b, 0.0f), a);
    expectSameVertex(interpolate(a, b, 5e-6f), a);
    expectSameVertex(interpolate(a, b, -5e-6f), a);
    expectSameVertex(interpolate(a, b, 1.0f), b);
    expectSameVertex(interpolate(a, b, 1.0f - 1e-5f), b); // within 7.6e-6 x 2
    // Past the tolerance the components move.
    EXPECT_NE(interpolate(a, b, 1e-4f).x, a.x);
    EXPECT_NE(interpolate(a, b, 1.0f - 1e-4f).x, b.x);
}

TEST(Vertex, InterpolateBlendsAllEightComponents)
{
    const Vertex a = makeVertex(0.0f), b = makeVertex(10.0f);
    // Each component differs by 10 between the ends, so 0.5 adds 5 to all of them, without
    // rounding.
    expectSameVertex(interpolate(a, b, 0.5f), makeVertex(5.0f));
    const Vertex quarter = interpolate(a, b, 0.25f);
    expectSameVertex(quarter, makeVertex(2.5f));
    // Normals are blended, not renormalised.
    Vertex na, nb;
    na.setNormal(Vec3(1, 0, 0));
    nb.setNormal(Vec3(0, 1, 0));
    nb.x = 1;
    const Vertex mid = interpolate(na, nb, 0.5f);
    EXPECT_FLOAT_EQ(mid.nx, 0.5f);
    EXPECT_FLOAT_EQ(mid.ny, 0.5f);
}

TEST(Vertex, InterpolateAtUsesTheDistanceAlongTheSegment)
{
    const Vertex a = makeVertex(0.0f);
    Vertex b = makeVertex(0.0f);
    b.x = 4.0f;
    b.u = 16.0f;
    // Coincident ends give a.
    expectSameVertex(interpolateAt(Vec3(3, 3, 3), a, a), a);
    Vertex nearA = a;
    nearA.x = 1e-6f;
    expectSameVertex(interpolateAt(Vec3(0, 1, 2), a, nearA), a);

    const Vertex r = interpolateAt(Vec3(1, 1, 2), a, b);
    EXPECT_FLOAT_EQ(r.x, 1.0f);
    EXPECT_FLOAT_EQ(r.u, 8.5f); // 6 + 0.25 x (16 - 6)
    // Off the segment the position is the interpolated one, not the point given.
    const Vertex off = interpolateAt(Vec3(0, 1 + 2, 2), a, b); // 2 away from a, sideways
    // The distance 2 over the segment length 4 gives 0.5, hence x = 2, while y stays at the
    // segment's 1.
    EXPECT_FLOAT_EQ(off.x, 2.0f);
    EXPECT_FLOAT_EQ(off.y, 1.0f);
}

TEST(Vertex, ComparedByPositionOnly)
{
    // The z gap of about 1e-6 is well inside the tolerance at 3, roughly 3e-5.
    Vertex a(1, 2, 3), b(1, 2, 3.000001f);
    b.setNormal(Vec3(0, 0, 1));
    b.u = 0.5f;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_TRUE(a != Vertex(1, 2, 3.1f));
}

} // namespace
