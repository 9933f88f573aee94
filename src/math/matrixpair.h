#pragma once

#include "math/matrix4.h"
#include "math/vec3.h"

// A transform carried as its forward matrix together with its inverse, so that
// planes (which need the inverse) never require a matrix inversion. The
// default pair is (identity, identity).
struct MatrixPair {
    Matrix4 forward;
    Matrix4 inverse;

    constexpr MatrixPair() = default;
    constexpr MatrixPair(const Matrix4& forward_, const Matrix4& inverse_)
        : forward(forward_), inverse(inverse_)
    {
    }

    static constexpr MatrixPair identity() { return MatrixPair(); }
    // Diagonal (sx, sy, sz, 1) and its reciprocal; the caller excludes zero factors.
    static MatrixPair scale(float sx, float sy, float sz);
    static MatrixPair scale(const Vec3& s) { return scale(s.x, s.y, s.z); }
    static MatrixPair translation(float tx, float ty, float tz);
    static MatrixPair translation(const Vec3& t) { return translation(t.x, t.y, t.z); }
    // Rotation matrix as forward, its transpose as inverse.
    static MatrixPair rotationX(float angle);
    static MatrixPair rotationY(float angle);
    static MatrixPair rotationZ(float angle);
    static MatrixPair rotationBetween(const Vec3& u, const Vec3& v);

    // This transform followed by other: forward = forward x other.forward,
    // inverse = other.inverse x inverse. Returns *this.
    MatrixPair& compose(const MatrixPair& other);

    // Both matrices are exactly the identity.
    bool isIdentity() const;

    // The same two matrices with their roles swapped.
    MatrixPair inverted() const { return MatrixPair(inverse, forward); }
};
