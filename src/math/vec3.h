/*
 * Supplies the vector arithmetic for geometry stored in float and evaluated, where precision
 * matters, in double. Values widen implicitly from Vec3 to Vec3d, go through the double overloads,
 * and return only by an explicit toFloat(), so precision is not dropped by accident. Equality is
 * tolerant and exists for Vec3 alone.
 */
#pragma once

#include <cmath>

#include "math/mathutil.h"

// Single-precision 3-vector: positions, directions and normals as stored.
// Arithmetic on Vec3 is single precision; convert to Vec3d where an operation
// is to be evaluated in double.
struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    // There is no range check: an index other than 0 or 1 selects z.
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3& operator+=(const Vec3& q) { x += q.x; y += q.y; z += q.z; return *this; }
    constexpr Vec3& operator-=(const Vec3& q) { x -= q.x; y -= q.y; z -= q.z; return *this; }
    // The factor is taken by value, so v *= v.x scales all three components by the old x.
    constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
};

constexpr Vec3 operator+(const Vec3& p, const Vec3& q) { return {p.x + q.x, p.y + q.y, p.z + q.z}; }
constexpr Vec3 operator-(const Vec3& p, const Vec3& q) { return {p.x - q.x, p.y - q.y, p.z - q.z}; }
constexpr Vec3 operator*(const Vec3& p, float s) { return {p.x * s, p.y * s, p.z * s}; }
constexpr Vec3 operator*(float s, const Vec3& p) { return {p.x * s, p.y * s, p.z * s}; }
constexpr Vec3 operator/(const Vec3& p, float s) { return {p.x / s, p.y / s, p.z / s}; }

// Tolerant equality: math::eq on each component in single precision, p's
// component first.
inline bool operator==(const Vec3& p, const Vec3& q)
{
    // Tolerance makes this equality non-transitive, and since the first operand scales it,
    // swapping p and q can change a borderline answer.
    return math::eq(p.x, q.x) && math::eq(p.y, q.y) && math::eq(p.z, q.z);
}
inline bool operator!=(const Vec3& p, const Vec3& q) { return !(p == q); }

constexpr float dot(const Vec3& p, const Vec3& q) { return p.x * q.x + p.y * q.y + p.z * q.z; }

constexpr Vec3 cross(const Vec3& p, const Vec3& q)
{
    // Order matters: (1, 0, 0) x (0, 1, 0) gives (0, 0, 1), and swapping the operands negates it.
    // Parallel inputs give zero up to rounding.
    return {p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x};
}

inline float lengthSquared(const Vec3& p) { return dot(p, p); }
inline float length(const Vec3& p) { return std::sqrt(dot(p, p)); }

// Divides by the length unless it is exactly 0 (a zero vector stays as it is).
inline Vec3 normalize(const Vec3& p)
{
    const float len = length(p);
    // The test is on the computed length, so a tiny vector whose squares underflow also comes back
    // unscaled: (1e-30, 0, 0) squares to 0 in float.
    return len == 0.0f ? p : p / len;
}

inline Vec3 min(const Vec3& p, const Vec3& q)
{
    // Each component is chosen separately, so the result may be neither input; folding min and max
    // over points yields the corners of their bounding box. A NaN in q loses the comparison and
    // p's component is kept.
    return {q.x < p.x ? q.x : p.x, q.y < p.y ? q.y : p.y, q.z < p.z ? q.z : p.z};
}
inline Vec3 max(const Vec3& p, const Vec3& q)
{
    return {q.x > p.x ? q.x : p.x, q.y > p.y ? q.y : p.y, q.z > p.z ? q.z : p.z};
}

// Double-precision 3-vector for evaluations made in double.
struct Vec3d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr Vec3d() = default;
    constexpr Vec3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    // Widen the operands before subtracting: Vec3d(p1) - Vec3d(p0) is evaluated in double, while
    // Vec3d(p1 - p0) has already rounded the difference to float.
    constexpr Vec3d(const Vec3& p) : x(p.x), y(p.y), z(p.z) {} // widening is exact

    // Rounded to single precision.
    constexpr Vec3 toFloat() const
    {
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    }

    constexpr Vec3d operator-() const { return {-x, -y, -z}; }
    constexpr Vec3d& operator+=(const Vec3d& q) { x += q.x; y += q.y; z += q.z; return *this; }
    constexpr Vec3d& operator-=(const Vec3d& q) { x -= q.x; y -= q.y; z -= q.z; return *this; }
    constexpr Vec3d& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
};

constexpr Vec3d operator+(const Vec3d& p, const Vec3d& q) { return {p.x + q.x, p.y + q.y, p.z + q.z}; }
constexpr Vec3d operator-(const Vec3d& p, const Vec3d& q) { return {p.x - q.x, p.y - q.y, p.z - q.z}; }
constexpr Vec3d operator*(const Vec3d& p, double s) { return {p.x * s, p.y * s, p.z * s}; }
constexpr Vec3d operator*(double s, const Vec3d& p) { return {p.x * s, p.y * s, p.z * s}; }
constexpr Vec3d operator/(const Vec3d& p, double s) { return {p.x / s, p.y / s, p.z / s}; }

constexpr double dot(const Vec3d& p, const Vec3d& q) { return p.x * q.x + p.y * q.y + p.z * q.z; }

constexpr Vec3d cross(const Vec3d& p, const Vec3d& q)
{
    return {p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x};
}

inline double lengthSquared(const Vec3d& p) { return dot(p, p); }
inline double length(const Vec3d& p) { return std::sqrt(dot(p, p)); }

inline Vec3d normalize(const Vec3d& p)
{
    const double len = length(p);
    // The wider exponent range lets (1e-30, 0, 0) normalise to (1, 0, 0) here, where the float
    // overload returns it unchanged.
    return len == 0.0 ? p : p / len;
}
