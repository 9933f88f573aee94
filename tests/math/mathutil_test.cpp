/*
 * Pins down the tolerant comparison behind math::eq and math::sign, in double and in float. For
 * finite values the expectations fit one rule: eq holds when the difference is at most EPSILON *
 * (|first operand| + 1), and sign gives ZERO when a value is within that limit computed from
 * itself. Many inputs sit at the limit or one representable step past it, so changing <= to < or
 * altering the scale makes a test fail.
 */
#include "math/mathutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The largest magnitudes that are still within the tolerance of themselves:
// x == EPSILON * (|x| + 1) exactly, in each precision.
const double AT_TOLERANCE = 0x1.fe07ff847a102p-18;
const float AT_TOLERANCE_FLOAT = 0x1.fe0802p-18f;

TEST(MathEq, ToleranceBoundaryIsInclusiveInBothPrecisions)
{
    // A zero first operand makes the scale 1, so the limit is 7.6e-6 itself, and the next
    // representable value must already fail.
    EXPECT_TRUE(math::eq(0.0, 7.6e-6));
    EXPECT_FALSE(math::eq(0.0, std::nextafter(7.6e-6, 1.0)));
    EXPECT_FALSE(math::eq(0.0, 7.7e-6));
    EXPECT_TRUE(math::eq(0.0, -7.6e-6));

    EXPECT_TRUE(math::eq(0.0f, 7.6e-6f));
    EXPECT_FALSE(math::eq(0.0f, std::nextafter(7.6e-6f, 1.0f)));
    EXPECT_FALSE(math::eq(0.0f, 7.7e-6f));

    // The tolerance grows with the first operand: 7.6e-6 x 101 around 100.
    EXPECT_TRUE(math::eq(100.0, 100.0007));
    EXPECT_FALSE(math::eq(100.0, 100.0008));
    EXPECT_TRUE(math::eq(100.0f, 100.0007f));
    EXPECT_FALSE(math::eq(100.0f, 100.0008f));
    EXPECT_TRUE(math::eq(-100.0, -100.0007));
    // The limit here is 7.6e-6 x 1000001, about 7.6, so a gap of 7 passes and 8 fails.
    EXPECT_TRUE(math::eq(1.0e6, 1.0e6 + 7.0));
    EXPECT_FALSE(math::eq(1.0e6, 1.0e6 + 8.0));
}

TEST(MathEq, ScaleComesFromTheFirstOperandOnly)
{
    // Just past the bare tolerance, but within the tolerance scaled by itself.
    const double x = 7.60002e-6;
    // With x first the limit is about 7.60006e-6, just above x; with 0 first it is 7.6e-6, just
    // below. eq is therefore not symmetric, and swapping its operands can change the answer.
    EXPECT_TRUE(math::eq(x, 0.0));
    EXPECT_FALSE(math::eq(0.0, x));
    const float xf = 7.60002e-6f;
    EXPECT_TRUE(math::eq(xf, 0.0f));
    EXPECT_FALSE(math::eq(0.0f, xf));

    EXPECT_TRUE(math::eq(1000.0, 1000.0076));
    EXPECT_FALSE(math::eq(0.0076, 0.0));
}

TEST(MathEq, InfinityUsesTheBareToleranceAndNaNEqualsNothing)
{
    const double inf = std::numeric_limits<double>::infinity();
    const float inff = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(math::eq(inf, inf));
    // Scaling by an infinite first operand would make the limit infinite and accept 5.0, so
    // infinity must not enter the scale.
    EXPECT_FALSE(math::eq(inf, 5.0));
    EXPECT_FALSE(math::eq(inf, -inf));
    EXPECT_FALSE(math::eq(-inff, 3.0f));
    EXPECT_TRUE(math::eq(inff, inff));
    EXPECT_FALSE(math::eq(std::numeric_limits<double>::max(), inf));

    const double nan = std::nan("");
    EXPECT_FALSE(math::eq(nan, nan));
    EXPECT_FALSE(math::eq(nan, 0.0));
    EXPECT_FALSE(math::eq(0.0f, std::nanf("")));
}

TEST(MathSign, ValueExactlyAtTheToleranceIsZero)
{
    // Solving x = e * (x + 1) gives x = e / (1 - e), about 7.60006e-6. The assertion proves the
    // constant is exact after rounding; otherwise the boundary checks below would test some other
    // value.
    ASSERT_EQ(math::EPSILON * (AT_TOLERANCE + 1.0), AT_TOLERANCE);
    EXPECT_EQ(math::sign(AT_TOLERANCE), math::ZERO);
    EXPECT_EQ(math::sign(-AT_TOLERANCE), math::ZERO);
    EXPECT_EQ(math::sign(std::nextafter(AT_TOLERANCE, 1.0)), math::POSITIVE);
    EXPECT_EQ(math::sign(-std::nextafter(AT_TOLERANCE, 1.0)), math::NEGATIVE);

    ASSERT_EQ(math::EPSILON_FLOAT * (AT_TOLERANCE_FLOAT + 1.0f), AT_TOLERANCE_FLOAT);
    EXPECT_EQ(math::sign(AT_TOLERANCE_FLOAT), math::ZERO);
    EXPECT_EQ(math::sign(-AT_TOLERANCE_FLOAT), math::ZERO);
    EXPECT_EQ(math::sign(std::nextafter(AT_TOLERANCE_FLOAT, 1.0f)), math::POSITIVE);
    EXPECT_EQ(math::sign(-std::nextafter(AT_TOLERANCE_FLOAT, 1.0f)), math::NEGATIVE);
}

TEST(MathSign, ClassesAndTheirValues)
{
    EXPECT_EQ(static_cast<int>(math::NEGATIVE), -1);
    EXPECT_EQ(static_cast<int>(math::ZERO), 0);
    EXPECT_EQ(static_cast<int>(math::POSITIVE), 1);

    EXPECT_EQ(math::sign(0.0), math::ZERO);
    EXPECT_EQ(math::sign(1.0e-5), math::POSITIVE);
    EXPECT_EQ(math::sign(-1.0e-5), math::NEGATIVE);
    // The tolerance scales: 7e-4 is within it at 100, not near 0.
    EXPECT_EQ(math::sign(100.0007 - 100.0), math::POSITIVE);
    EXPECT_EQ(math::sign(std::numeric_limits<double>::infinity()), math::POSITIVE);
    EXPECT_EQ(math::sign(-std::numeric_limits<double>::infinity()), math::NEGATIVE);
    EXPECT_EQ(math::sign(std::numeric_limits<float>::infinity()), math::POSITIVE);
    // NaN has no class of its own, so a ZERO result does not prove that the value is a number near
    // zero.
    EXPECT_EQ(math::sign(std::nan("")), math::ZERO);
}

} // namespace
