/*
 * Checks the 4x4 matrix conventions and the forward/inverse pairs built on them. Points are row
 * vectors multiplied from the left, so in a product the left matrix acts first, and a pair must
 * keep its two matrices exact opposites through every composition. The rotationBetween tests cover
 * general, equal, nearly opposite and exactly opposite directions, because the axis u x v shrinks
 * to nothing in the last cases.
 */
#include "math/matrix4.h"
#include "math/matrixpair.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const float HALF_PI = 1.57079632679f;

void expectNear(const Vec3& got, const Vec3& want, float tol = 1e-5f)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// A tolerance of 0 demands exact entries, which some callers use where no rounding is acceptable.
void expectIdentity(const Matrix4& m, float tol = 1e-5f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m(r, c), r == c ? 1.0f : 0.0f, tol) << "(" << r << "," << c << ")";
}

TEST(Matrix4, DefaultIsIdentityAndProductIsRowByColumn)
{
    expectIdentity(Matrix4(), 0.0f);
    Matrix4 a, b;
    float k = 1;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // a holds 1 to 16 row by row and b holds 16 down to 1, so both factors are asymmetric
            // and a swapped product shows: entry (1, 2) is 188 for a * b but 358 for b * a.
            a(r, c) = k;
            b(r, c) = 17 - k;
            ++k;
        }
    const Matrix4 p = a * b;
    // Row 1 of a is 5..8; column 2 of b is 14, 10, 6, 2.
    EXPECT_FLOAT_EQ(p(1, 2), 5 * 14 + 6 * 10 + 7 * 6 + 8 * 2);
    EXPECT_FLOAT_EQ(p(3, 0), 13 * 16 + 14 * 12 + 15 * 8 + 16 * 4);
    const Matrix4 t = a.transposed();
    EXPECT_EQ(t(0, 3), a(3, 0));
    EXPECT_EQ(t(2, 1), a(1, 2));
}

TEST(Matrix4, PointsAreRowVectorsWithoutHomogeneousDivision)
{
    Matrix4 m = Matrix4::translation(10, 20, 30);
    m(0, 3) = 5; // column 3 plays no part
    // With these entries the fourth coordinate of (1, 1, 1) would be 5 + 2 = 7. The expected x is
    // 1 * 2 + 10 = 12, so dividing by that coordinate would be caught.
    m(3, 3) = 2;
    m(0, 0) = 2;
    expectNear(transformPoint(Vec3(1, 1, 1), m), Vec3(12, 21, 31));
    // Directions ignore the translation and are not normalised.
    expectNear(transformDirection(Vec3(1, 1, 1), m), Vec3(2, 1, 1));
    // The position takes the translation while the normal is treated as a direction: 3 * 2 = 6,
    // neither shifted nor brought back to unit length.
    const Vertex moved = transformVertex(Vertex(Vec3(1, 0, 0), Vec3(3, 0, 0), 0.25f, 0.75f), m);
    EXPECT_FLOAT_EQ(moved.x, 12.0f);
    EXPECT_FLOAT_EQ(moved.nx, 6.0f);
    EXPECT_EQ(moved.u, 0.25f);
    EXPECT_EQ(moved.v, 0.75f);
}

TEST(Matrix4, RotationsTurnTheAxesAsTheConventionSays)
{
    const float a = 0.3f;
    const float c = static_cast<float>(std::cos(0.3)), s = static_cast<float>(std::sin(0.3));
    // A unit axis picks out one row of the matrix, so these lines read rows directly. A positive
    // angle turns x towards -y, y towards -z and z towards -x; flipping a sine's sign reverses the
    // turn.
    expectNear(transformPoint(Vec3(1, 0, 0), Matrix4::rotationZ(a)), Vec3(c, -s, 0));
    expectNear(transformPoint(Vec3(0, 1, 0), Matrix4::rotationX(HALF_PI)), Vec3(0, 0, -1));
    expectNear(transformPoint(Vec3(0, 0, 1), Matrix4::rotationY(HALF_PI)), Vec3(-1, 0, 0));
    EXPECT_FLOAT_EQ(Matrix4::rotationX(a)(1, 2), -s);
    EXPECT_FLOAT_EQ(Matrix4::rotationY(a)(0, 2), s);
    EXPECT_FLOAT_EQ(Matrix4::rotationZ(a)(1, 0), s);
}

TEST(MatrixPair, ComposeAppliesFirstThisThenOther)
{
    // The origin moves to 1 and is then doubled to 2. In the other order below, scaling leaves it
    // at 0 and the move takes it to 1.
    MatrixPair pair = MatrixPair::translation(1, 0, 0);
    pair.compose(MatrixPair::scale(2, 2, 2));
    expectNear(transformPoint(Vec3(0, 0, 0), pair.forward), Vec3(2, 0, 0));
    expectNear(transformPoint(Vec3(2, 0, 0), pair.inverse), Vec3(0, 0, 0));

    MatrixPair other = MatrixPair::scale(2, 2, 2);
    other.compose(MatrixPair::translation(1, 0, 0));
    expectNear(transformPoint(Vec3(0, 0, 0), other.forward), Vec3(1, 0, 0));

    const MatrixPair swapped = pair.inverted();
    expectNear(transformPoint(Vec3(2, 0, 0), swapped.forward), Vec3(0, 0, 0));
}

TEST(MatrixPair, ForwardTimesInverseIsTheIdentity)
{
    const MatrixPair pairs[] = {
        MatrixPair::identity(),
        MatrixPair::scale(2, -0.5f, 4),
        MatrixPair::translation(-3, 7, 0.25f),
        MatrixPair::rotationX(0.7f),
        MatrixPair::rotationY(-1.2f),
        MatrixPair::rotationZ(2.9f),
        MatrixPair::rotationBetween(Vec3(0, 1, 0), normalize(Vec3(1, 2, -3))),
        MatrixPair::rotationBetween(Vec3(0, 1, 0), Vec3(0, -1, 0)),
    };
    // Composing all the pairs also tests the order of the inverses: the combined inverse has to
    // undo the last step first. The looser 1e-4 allows for rounding gathered over the chain.
    MatrixPair all;
    for (const MatrixPair& p : pairs) {
        expectIdentity(p.forward * p.inverse);
        expectIdentity(p.inverse * p.forward);
        all.compose(p);
    }
    expectIdentity(all.forward * all.inverse, 1e-4f);
    const Vec3 p(0.5f, -2, 3);
    expectNear(transformPoint(transformPoint(p, all.forward), all.inverse), p, 1e-4f);
}

TEST(RotationBetween, TakesUToV)
{
    const Vec3 cases[][2] = {
        {Vec3(0, 1, 0), Vec3(1, 0, 0)},
        {Vec3(0, 1, 0), Vec3(0, 0, 1)},
        {Vec3(0, 1, 0), normalize(Vec3(1, 1, 1))},
        {normalize(Vec3(1, -2, 0.5f)), normalize(Vec3(-3, 0.1f, 2))},
        {Vec3(0, 1, 0), normalize(Vec3(0.001f, -1, 0))}, // nearly opposite
        {Vec3(0, 1, 0), Vec3(0, -1, 0)},
        {Vec3(1, 0, 0), Vec3(-1, 0, 0)},
        {Vec3(0, 0, 1), Vec3(0, 0, -1)},
        {normalize(Vec3(1, 1, 1)), normalize(Vec3(-1, -1, -1))},
    };
    for (const auto& c : cases) {
        const Vec3 u = c[0], v = c[1];
        const Matrix4 m = rotationBetween(u, v);
        SCOPED_TRACE(testing::Message() << "u=(" << u.x << "," << u.y << "," << u.z << ") v=(" << v.x
                                        << "," << v.y << "," << v.z << ")");
        expectNear(transformDirection(u, m), v);
        // A proper rotation: orthonormal, determinant +1, no translation.
        expectIdentity(m * m.transposed());
        // The product with the transpose is also the identity for a mirror, so the determinant is
        // needed to rule one out.
        EXPECT_NEAR(determinant3(m), 1.0, 1e-5);
        EXPECT_EQ(m(3, 0), 0.0f);
        EXPECT_EQ(m(3, 3), 1.0f);
    }
}

TEST(RotationBetween, SameDirectionIsIdentityAndOppositeYIsHalfTurnAboutX)
{
    // Tolerance 0 requires the exact identity, even though the dot product of a normalised vector
    // with itself may round to slightly off 1.
    expectIdentity(rotationBetween(Vec3(0, 0, 1), Vec3(0, 0, 1)), 0.0f);
    expectIdentity(rotationBetween(normalize(Vec3(1, 2, 3)), normalize(Vec3(1, 2, 3))), 0.0f);

    // Any axis perpendicular to Y would give a valid half turn here, so this fixes the choice: x
    // stays put while y and z change sign.
    const Matrix4 flip = rotationBetween(Vec3(0, 1, 0), Vec3(0, -1, 0));
    expectNear(transformDirection(Vec3(1, 0, 0), flip), Vec3(1, 0, 0));
    expectNear(transformDirection(Vec3(0, 0, 1), flip), Vec3(0, 0, -1));
    expectNear(transformDirection(Vec3(0, 1, 0), flip), Vec3(0, -1, 0));
}

TEST(RotationBetween, TinyCrossProductStillTakesUExactlyToV)
{
    // Nearly opposite directions whose cross product is within the tolerance of
    // zero but not zero: the axis u x v still exists and must be used, or the
    // result misses v by the whole sideways component.
    for (const float sideways : {3e-6f, 7e-6f, -5e-6f}) {
        SCOPED_TRACE(sideways);
        const Vec3 u(0, 1, 0);
        const Vec3 v = normalize(Vec3(sideways, -1, sideways));
        ASSERT_FALSE(u == v);
        // The tolerance must stay below the smallest sideways part, 3e-6. A plain half turn would
        // give (0, -1, 0), and the default 1e-5 would let that miss pass.
        expectNear(transformDirection(u, rotationBetween(u, v)), v, 2e-7f);
    }
}

TEST(Matrix4, DeterminantShowsMirrors)
{
    // The sign shows whether handedness flips and the size is the volume factor, here 2 * 3 * 4 =
    // 24 for the second scale.
    EXPECT_DOUBLE_EQ(determinant3(MatrixPair::scale(-1, 1, 1).forward), -1.0);
    EXPECT_DOUBLE_EQ(determinant3(MatrixPair::scale(2, 3, 4).forward), 24.0);
    EXPECT_NEAR(determinant3(Matrix4::rotationY(0.4f)), 1.0, 1e-6);
}

} // namespace
