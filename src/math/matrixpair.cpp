/*
 * Builds forward and inverse matrices side by side in closed form and chains them, so a pair stays
 * matched without a general inversion.
 */
#include "math/matrixpair.h"

MatrixPair MatrixPair::scale(float sx, float sy, float sz)
{
    // scale(2, 4, 1) pairs diagonal (2, 4, 1) with (0.5, 0.25, 1).
    return MatrixPair(Matrix4::diagonal(sx, sy, sz), Matrix4::diagonal(1.0f / sx, 1.0f / sy, 1.0f / sz));
}

MatrixPair MatrixPair::translation(float tx, float ty, float tz)
{
    return MatrixPair(Matrix4::translation(tx, ty, tz), Matrix4::translation(-tx, -ty, -tz));
}

// A rotation's inverse is its transpose.
MatrixPair MatrixPair::rotationX(float angle)
{
    const Matrix4 r = Matrix4::rotationX(angle);
    return MatrixPair(r, r.transposed());
}

MatrixPair MatrixPair::rotationY(float angle)
{
    const Matrix4 r = Matrix4::rotationY(angle);
    return MatrixPair(r, r.transposed());
}

MatrixPair MatrixPair::rotationZ(float angle)
{
    const Matrix4 r = Matrix4::rotationZ(angle);
    return MatrixPair(r, r.transposed());
}

MatrixPair MatrixPair::rotationBetween(const Vec3& u, const Vec3& v)
{
    const Matrix4 r = Matrix4::rotationBetween(u, v);
    return MatrixPair(r, r.transposed());
}

MatrixPair& MatrixPair::compose(const MatrixPair& other)
{
    // Row vectors meet the left factor first, so the inverse product runs in reverse order to undo
    // other before this transform. Composing a pair with itself works, as each line reads only its
    // own matrix.
    forward = forward * other.forward;
    inverse = other.inverse * inverse;
    return *this;
}

bool MatrixPair::isIdentity() const
{
    // The comparison is exact, but -0.0 equals 0.0, so a zero translation with its negated offsets
    // still passes.
    const Matrix4 unit;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (forward.m[r][c] != unit.m[r][c] || inverse.m[r][c] != unit.m[r][c])
                return false;
    return true;
}
