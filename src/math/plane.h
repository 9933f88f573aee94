#pragma once

#include <cmath>
#include <stdexcept>

#include "math/mathutil.h"
#include "math/matrix4.h"
#include "math/matrixpair.h"
#include "math/vec3.h"
#include "util/assertion.h"

// Oriented plane a x + b y + c z + d = 0 with a unit normal (a, b, c); the
// positive side is where the normal points. Coefficients are stored in T (the
// system uses float, see Plane below); distances, construction, normalisation
// and the double-precision intersections are evaluated in double. The
// *Single forms evaluate in T with T's tolerance.
template <class T>
struct PlaneT {
    T a = 0;
    T b = 1;
    T c = 0;
    T d = 0;

    // The default plane is y = 0 with normal +Y.
    constexpr PlaneT() = default;
    constexpr PlaneT(T a_, T b_, T c_, T d_) : a(a_), b(b_), c(c_), d(d_) {}

    // The plane through three positions, normal by the right-hand rule on
    // p0, p1, p2. Throws "PlaneT::set() : vertices are invalid" when they are
    // collinear or coincident, leaving the plane as it was.
    void set(const Vec3& p0, const Vec3& p1, const Vec3& p2);

    // Scales all four coefficients to a unit normal; nothing changes when the
    // squared normal length is 1 within the tolerance. Throws
    // "PlaneT:: normalize() : plane equation is invalid" for a zero normal.
    void normalize();

    Vec3 normal() const { return {static_cast<float>(a), static_cast<float>(b), static_cast<float>(c)}; }

    // Signed distance, in double.
    double distance(const Vec3& p) const
    {
        return static_cast<double>(a) * p.x + static_cast<double>(b) * p.y +
               static_cast<double>(c) * p.z + static_cast<double>(d);
    }
    math::Sign side(const Vec3& p) const { return math::sign(distance(p)); }

    // Signed distance and side evaluated in T.
    T distanceSingle(const Vec3& p) const
    {
        return a * static_cast<T>(p.x) + b * static_cast<T>(p.y) + c * static_cast<T>(p.z) + d;
    }
    math::Sign sideSingle(const Vec3& p) const { return math::sign(distanceSingle(p)); }

    // Divides all four coefficients by the normal's length, given squared.
    void scaleToUnit(double squaredLength);

    // Negated coefficients, normalised.
    PlaneT opposite() const;

    // Where the infinite line through p0 and p1 meets the plane; false (out
    // untouched) when the line is parallel within the tolerance. In double;
    // the Vec3 form rounds the point to float.
    bool intersectLine(const Vec3& p0, const Vec3& p1, Vec3d& point) const;
    bool intersectLine(const Vec3& p0, const Vec3& p1, Vec3& point) const;
    bool intersectLineSingle(const Vec3& p0, const Vec3& p1, Vec3& point) const;

    // Whether the segment p0-p1 crosses the plane: the side of p0 when it does
    // (with the crossing in point), ZERO when it does not. A segment starting
    // on the plane never crosses; one ending on it crosses at p1.
    math::Sign intersectSegment(const Vec3& p0, const Vec3& p1, Vec3d& point) const;
    math::Sign intersectSegment(const Vec3& p0, const Vec3& p1, Vec3& point) const;
    math::Sign intersectSegmentSingle(const Vec3& p0, const Vec3& p1, Vec3& point) const;

    // Two points A, B of the line where this plane meets other (B - A is the
    // cross product of the normals, this one first); false for the very same
    // object or parallel planes. In T.
    bool intersectPlane(const PlaneT& other, Vec3& pointA, Vec3& pointB) const;

    // Carried through a transform: multiplied by pair.inverse (transformPlane)
    // and renormalised unless already unit within the tolerance. A result that
    // is not finite fails the assertion check with the normalize message.
    void transform(const MatrixPair& pair);
    PlaneT transformed(const MatrixPair& pair) const
    {
        PlaneT p = *this;
        p.transform(pair);
        return p;
    }
};

// Tolerant equality in T, P's coefficients first. Opposite orientations differ.
template <class T>
inline bool operator==(const PlaneT<T>& p, const PlaneT<T>& q)
{
    return math::eq(p.a, q.a) && math::eq(p.b, q.b) && math::eq(p.c, q.c) && math::eq(p.d, q.d);
}
template <class T>
inline bool operator!=(const PlaneT<T>& p, const PlaneT<T>& q)
{
    return !(p == q);
}

// (a, b, c, d) as a column vector multiplied by M from the left, in double;
// no normalisation.
template <class T>
PlaneT<T> transformPlane(const PlaneT<T>& p, const Matrix4& m)
{
    const double a = p.a, b = p.b, c = p.c, d = p.d;
    const auto row = [&](int r) {
        return static_cast<T>(m.m[r][0] * a + m.m[r][1] * b + m.m[r][2] * c + m.m[r][3] * d);
    };
    return PlaneT<T>(row(0), row(1), row(2), row(3));
}

// ---- implementation ----

namespace plane_detail {
inline constexpr const char* SET_INVALID = "PlaneT::set() : vertices are invalid";
inline constexpr const char* NORMALIZE_INVALID = "PlaneT:: normalize() : plane equation is invalid";
} // namespace plane_detail

template <class T>
void PlaneT<T>::set(const Vec3& p0, const Vec3& p1, const Vec3& p2)
{
    const Vec3d q0(p0);
    const Vec3d n = cross(Vec3d(p1) - q0, Vec3d(p2) - q0);
    const double dd = -dot(n, q0);
    const double len = length(n);
    FF_ASSERT(std::isfinite(len) && std::isfinite(dd), plane_detail::SET_INVALID);
    if (math::eq(len, 0.0))
        throw std::runtime_error(plane_detail::SET_INVALID);
    a = static_cast<T>(n.x / len);
    b = static_cast<T>(n.y / len);
    c = static_cast<T>(n.z / len);
    d = static_cast<T>(dd / len);
}

template <class T>
void PlaneT<T>::normalize()
{
    const double da = a, db = b, dc = c, ddd = d;
    FF_ASSERT(std::isfinite(da) && std::isfinite(db) && std::isfinite(dc) && std::isfinite(ddd),
              plane_detail::NORMALIZE_INVALID);
    const double s = da * da + db * db + dc * dc;
    if (s == 1.0 || math::eq(s, 1.0))
        return;
    if (math::eq(s, 0.0))
        throw std::runtime_error(plane_detail::NORMALIZE_INVALID);
    scaleToUnit(s);
}

template <class T>
void PlaneT<T>::scaleToUnit(double squaredLength)
{
    const double k = 1.0 / std::sqrt(squaredLength);
    a = static_cast<T>(a * k);
    b = static_cast<T>(b * k);
    c = static_cast<T>(c * k);
    d = static_cast<T>(d * k);
}

template <class T>
PlaneT<T> PlaneT<T>::opposite() const
{
    PlaneT p(-a, -b, -c, -d);
    p.normalize();
    return p;
}

template <class T>
bool PlaneT<T>::intersectLine(const Vec3& p0, const Vec3& p1, Vec3d& point) const
{
    const Vec3d q0(p0);
    const Vec3d dir = Vec3d(p1) - q0;
    const double g = static_cast<double>(a) * dir.x + static_cast<double>(b) * dir.y +
                     static_cast<double>(c) * dir.z;
    if (g == 0.0 || math::eq(std::fabs(g), 0.0))
        return false;
    const double t = -distance(p0) / g;
    point = q0 + dir * t;
    return true;
}

template <class T>
bool PlaneT<T>::intersectLine(const Vec3& p0, const Vec3& p1, Vec3& point) const
{
    Vec3d q;
    if (!intersectLine(p0, p1, q))
        return false;
    point = q.toFloat();
    return true;
}

template <class T>
bool PlaneT<T>::intersectLineSingle(const Vec3& p0, const Vec3& p1, Vec3& point) const
{
    const T dx = static_cast<T>(p1.x) - static_cast<T>(p0.x);
    const T dy = static_cast<T>(p1.y) - static_cast<T>(p0.y);
    const T dz = static_cast<T>(p1.z) - static_cast<T>(p0.z);
    const T g = a * dx + b * dy + c * dz;
    if (g == T(0) || math::eq(static_cast<T>(std::fabs(g)), T(0)))
        return false;
    const T t = -distanceSingle(p0) / g;
    point = Vec3(static_cast<float>(p0.x + t * dx), static_cast<float>(p0.y + t * dy),
                 static_cast<float>(p0.z + t * dz));
    return true;
}

template <class T>
math::Sign PlaneT<T>::intersectSegment(const Vec3& p0, const Vec3& p1, Vec3d& point) const
{
    const math::Sign s0 = side(p0);
    if (s0 == math::ZERO)
        return math::ZERO;
    const math::Sign s1 = side(p1);
    if (s1 == math::ZERO) {
        point = Vec3d(p1);
        return s0;
    }
    if (s1 == s0)
        return math::ZERO;
    return intersectLine(p0, p1, point) ? s0 : math::ZERO;
}

template <class T>
math::Sign PlaneT<T>::intersectSegment(const Vec3& p0, const Vec3& p1, Vec3& point) const
{
    Vec3d q;
    const math::Sign s = intersectSegment(p0, p1, q);
    if (s != math::ZERO)
        point = q.toFloat();
    return s;
}

template <class T>
math::Sign PlaneT<T>::intersectSegmentSingle(const Vec3& p0, const Vec3& p1, Vec3& point) const
{
    const math::Sign s0 = sideSingle(p0);
    if (s0 == math::ZERO)
        return math::ZERO;
    const math::Sign s1 = sideSingle(p1);
    if (s1 == math::ZERO) {
        point = p1;
        return s0;
    }
    if (s1 == s0)
        return math::ZERO;
    return intersectLineSingle(p0, p1, point) ? s0 : math::ZERO;
}

template <class T>
bool PlaneT<T>::intersectPlane(const PlaneT& other, Vec3& pointA, Vec3& pointB) const
{
    if (&other == this)
        return false;
    const T nx = a, ny = b, nz = c, h = -d;
    const T mx = other.a, my = other.b, mz = other.c, g = -other.d;
    const T k = nx * mx + ny * my + nz * mz;
    if (k == T(1) || math::eq(k, T(1)))
        return false;
    const T lenN = std::sqrt(nx * nx + ny * ny + nz * nz);
    const T lenM = std::sqrt(mx * mx + my * my + mz * mz);
    const T det = lenN * lenM - k * k;
    if (math::eq(static_cast<T>(std::fabs(det)), T(0)))
        return false;
    const T e = (lenM * h - k * g) / det;
    const T f = (lenN * g - k * h) / det;
    const T ax = e * nx + f * mx, ay = e * ny + f * my, az = e * nz + f * mz;
    pointA = Vec3(static_cast<float>(ax), static_cast<float>(ay), static_cast<float>(az));
    pointB = Vec3(static_cast<float>(ax + (ny * mz - nz * my)),
                  static_cast<float>(ay + (nz * mx - nx * mz)),
                  static_cast<float>(az + (nx * my - ny * mx)));
    return true;
}

template <class T>
void PlaneT<T>::transform(const MatrixPair& pair)
{
    PlaneT p = transformPlane(*this, pair.inverse);
    FF_ASSERT(std::isfinite(p.a) && std::isfinite(p.b) && std::isfinite(p.c) && std::isfinite(p.d),
              plane_detail::NORMALIZE_INVALID);
    const T s = p.a * p.a + p.b * p.b + p.c * p.c;
    if (!(s == T(1) || math::eq(s, T(1)))) {
        // An invertible transform never takes a normal to zero, however short
        // it makes it (a scale by 400 leaves 1/400^2 here, below the
        // tolerance): only an exactly vanished normal is invalid.
        const double ds = static_cast<double>(p.a) * p.a + static_cast<double>(p.b) * p.b +
                          static_cast<double>(p.c) * p.c;
        if (ds == 0.0)
            throw std::runtime_error(plane_detail::NORMALIZE_INVALID);
        if (!math::eq(ds, 1.0))
            p.scaleToUnit(ds);
    }
    *this = p;
}

// The instance the system uses: float coefficients.
using Plane = PlaneT<float>;
