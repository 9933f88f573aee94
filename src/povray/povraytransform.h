#pragma once

#include "math/matrixpair.h"

// An affine transform in double precision with its inverse, as the scene
// language composes them. Points are row vectors (p' = p x M), the
// translation sits in row 3, and compose appends a step, so the steps apply
// in the order they are written.
struct PovrayTransform {
    double m[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    double inv[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};

    static PovrayTransform scale(double sx, double sy, double sz);
    static PovrayTransform translation(double tx, double ty, double tz);
    // Rotation about X, then Y, then Z by the angles in degrees; rotating
    // about X by +90 takes +Y to +Z, about Y takes +Z to +X, about Z +X to +Y.
    static PovrayTransform rotation(double ax, double ay, double az);
    // Rotation by an angle in degrees about an axis through the origin, in the
    // same sense.
    static PovrayTransform axisRotation(const double axis[3], double degrees);
    // The 12 numbers of `matrix <...>`: rows 0 to 3. Throws
    // std::runtime_error when the 3x3 part is singular.
    static PovrayTransform fromRows(const double values[12]);

    // This transform followed by `next`.
    PovrayTransform& compose(const PovrayTransform& next);
    PovrayTransform inverted() const;
    bool isIdentity() const;

    void applyPoint(const double in[3], double out[3]) const;
    void applyDirection(const double in[3], double out[3]) const;

    MatrixPair toMatrixPair() const;
};
