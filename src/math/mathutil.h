#pragma once

#include <cmath>

// The one geometric tolerance and the comparisons built on it. Every geometric
// decision goes through eq or sign, so these stay small and inline.
namespace math {

// The only comparison tolerance of the system, in double and in single precision.
inline constexpr double EPSILON = 7.6e-6;
inline constexpr float EPSILON_FLOAT = 7.6e-6f;

// Sign classes; the numeric values are relied on (classifications are these integers).
enum Sign : int { NEGATIVE = -1, ZERO = 0, POSITIVE = 1 };

// Tolerant equality, scaled by the first operand only:
// a == b, or |a - b| <= EPSILON * (|a| + 1) (bare EPSILON when |a| + 1 overflows).
// So eq(a, b) and eq(b, a) may differ. NaN is equal to nothing.
inline bool eq(float a, float b)
{
    if (a == b)
        return true;
    const float scale = std::fabs(a) + 1.0f;
    const float tolerance = std::isinf(scale) ? EPSILON_FLOAT : EPSILON_FLOAT * scale;
    return std::fabs(a - b) <= tolerance;
}

inline bool eq(double a, double b)
{
    if (a == b)
        return true;
    const double scale = std::fabs(a) + 1.0;
    const double tolerance = std::isinf(scale) ? EPSILON : EPSILON * scale;
    return std::fabs(a - b) <= tolerance;
}

// NEGATIVE below -t, POSITIVE above t, ZERO within, t = EPSILON * (|x| + 1);
// a value exactly at +-t is ZERO. NaN is ZERO.
inline Sign sign(double x)
{
    const double scale = std::fabs(x) + 1.0;
    const double tolerance = std::isinf(scale) ? EPSILON : EPSILON * scale;
    // Branch-free: vertices fall on either side unpredictably.
    return static_cast<Sign>(static_cast<int>(x > tolerance) - static_cast<int>(x < -tolerance));
}

inline Sign sign(float x)
{
    const float scale = std::fabs(x) + 1.0f;
    const float tolerance = std::isinf(scale) ? EPSILON_FLOAT : EPSILON_FLOAT * scale;
    // Branch-free: vertices fall on either side unpredictably.
    return static_cast<Sign>(static_cast<int>(x > tolerance) - static_cast<int>(x < -tolerance));
}

} // namespace math
