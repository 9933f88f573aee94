#pragma once

#include "math/vec3.h"
#include "math/vertex.h"

// 4x4 single-precision matrix, row-major, element (r, c). Points and directions
// are row vectors multiplied on the left (p' = p x M), so the translation of an
// affine matrix sits in row 3. The default value is the identity. Products are
// evaluated in double precision and stored as float.
struct Matrix4 {
    float m[4][4] = {{1.0f, 0.0f, 0.0f, 0.0f},
                     {0.0f, 1.0f, 0.0f, 0.0f},
                     {0.0f, 0.0f, 1.0f, 0.0f},
                     {0.0f, 0.0f, 0.0f, 1.0f}};

    constexpr Matrix4() = default;

    constexpr float operator()(int r, int c) const { return m[r][c]; }
    constexpr float& operator()(int r, int c) { return m[r][c]; }

    static constexpr Matrix4 identity() { return Matrix4(); }
    static Matrix4 diagonal(float d0, float d1, float d2, float d3 = 1.0f);
    // Identity with row 3 = (tx, ty, tz, 1).
    static Matrix4 translation(float tx, float ty, float tz);

    // Rotations by an angle in radians; the sine and cosine are computed in
    // double from the float angle. rotationZ maps (1, 0, 0) to (c, -s, 0).
    static Matrix4 rotationX(float angle);
    static Matrix4 rotationY(float angle);
    static Matrix4 rotationZ(float angle);

    // The rotation taking unit direction u to unit direction v (u x M = v),
    // about the axis u x v; the identity when u == v. For exactly opposite
    // directions it is the half turn about the axis perpendicular to u that is
    // nearest to X (for u = +Y that is the X axis itself).
    static Matrix4 rotationBetween(const Vec3& u, const Vec3& v);

    Matrix4 transposed() const;
};

// Ordinary product: (a x b)(r, c) = sum over k of a(r, k) b(k, c).
Matrix4 operator*(const Matrix4& a, const Matrix4& b);

inline Matrix4 transpose(const Matrix4& m) { return m.transposed(); }

inline Matrix4 rotationX(float angle) { return Matrix4::rotationX(angle); }
inline Matrix4 rotationY(float angle) { return Matrix4::rotationY(angle); }
inline Matrix4 rotationZ(float angle) { return Matrix4::rotationZ(angle); }
inline Matrix4 rotationBetween(const Vec3& u, const Vec3& v) { return Matrix4::rotationBetween(u, v); }

// (x, y, z, 1) x M, first three components; no division by w.
inline Vec3 transformPoint(const Vec3& p, const Matrix4& m)
{
    const double x = p.x, y = p.y, z = p.z;
    return {static_cast<float>(x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0]),
            static_cast<float>(x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1]),
            static_cast<float>(x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2])};
}

// (x, y, z) x the upper-left 3x3 of M: no translation, no normalisation.
inline Vec3 transformDirection(const Vec3& n, const Matrix4& m)
{
    const double x = n.x, y = n.y, z = n.z;
    return {static_cast<float>(x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0]),
            static_cast<float>(x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1]),
            static_cast<float>(x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2])};
}

// A vertex carried through M: the position as a point, the normal as a
// direction (left at the length that results), texture coordinates unchanged.
inline Vertex transformVertex(const Vertex& v, const Matrix4& m)
{
    Vertex out = v;
    out.setPosition(transformPoint(v.position(), m));
    out.setNormal(transformDirection(v.normal(), m));
    return out;
}

// Determinant of the upper-left 3x3, in double; negative for a mirroring transform.
double determinant3(const Matrix4& m);
