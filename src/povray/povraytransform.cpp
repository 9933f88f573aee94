/*
 * Builds and combines affine transforms, each kept as a 4x3 matrix together with its inverse.
 * Points are row vectors multiplied from the left, so rows 0 to 2 hold the images of the axes and
 * row 3 the translation. The factories fill both matrices from a default transform, which they
 * rely on being the identity, and compose() then updates the two together. Work stays in double
 * until toMatrixPair() narrows both to float.
 */
#include "povray/povraytransform.h"

#include <cmath>
#include <stdexcept>

namespace {

constexpr double DEG = 0.017453292519943295;

// a x b for affine 4x3 matrices (implicit last column 0 0 0 1).
void multiply(const double a[4][3], const double b[4][3], double out[4][3])
{
    // Collected in a local array because compose() passes the same matrix as an operand and as the
    // result.
    double r[4][3];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            // Only the translation row has a 1 in the implicit column, so only it picks up b's
            // translation.
            double s = i == 3 ? b[3][j] : 0.0;
            for (int k = 0; k < 3; ++k)
                s += a[i][k] * b[k][j];
            r[i][j] = s;
        }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = r[i][j];
}

// Sine and cosine with the quarter turns exact, so that rotate 90 maps the
// axes onto one another without rounding.
void sinCos(double degrees, double& s, double& c)
{
    const double q = degrees / 90.0;
    // The size limit keeps the cast to long in range; larger angles go through the library
    // functions.
    if (q == std::floor(q) && std::fabs(q) < 1e9) {
        // The mask wraps negative turns too: -90 gives q = -1 and k = 3, hence sine -1 and cosine
        // sines[0] = 0.
        const long k = static_cast<long>(q) & 3;
        static const double sines[4] = {0, 1, 0, -1};
        s = sines[k];
        c = sines[(k + 1) & 3];
        return;
    }
    s = std::sin(degrees * DEG);
    c = std::cos(degrees * DEG);
}

// The rows must be orthonormal, or the transpose stored as the inverse would not undo them.
PovrayTransform fromRotationRows(const double r[3][3])
{
    PovrayTransform t;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            t.m[i][j] = r[i][j];
            t.inv[j][i] = r[i][j]; // a rotation's inverse is its transpose
        }
    return t;
}

} // namespace

// Factors must be nonzero, as the inverse holds their reciprocals.
PovrayTransform PovrayTransform::scale(double sx, double sy, double sz)
{
    PovrayTransform t;
    t.m[0][0] = sx;
    t.m[1][1] = sy;
    t.m[2][2] = sz;
    t.inv[0][0] = 1.0 / sx;
    t.inv[1][1] = 1.0 / sy;
    t.inv[2][2] = 1.0 / sz;
    return t;
}

PovrayTransform PovrayTransform::translation(double tx, double ty, double tz)
{
    PovrayTransform t;
    t.m[3][0] = tx;
    t.m[3][1] = ty;
    t.m[3][2] = tz;
    t.inv[3][0] = -tx;
    t.inv[3][1] = -ty;
    t.inv[3][2] = -tz;
    return t;
}

// Turns about X, then Y, then Z, in degrees; the order matters. With (90, 0, 90) the X turn takes
// the y axis to z, where the Z turn leaves it.
PovrayTransform PovrayTransform::rotation(double ax, double ay, double az)
{
    PovrayTransform t;
    double s, c;
    if (ax != 0.0) {
        sinCos(ax, s, c);
        const double r[3][3] = {{1, 0, 0}, {0, c, s}, {0, -s, c}};
        t.compose(fromRotationRows(r));
    }
    if (ay != 0.0) {
        sinCos(ay, s, c);
        const double r[3][3] = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
        t.compose(fromRotationRows(r));
    }
    if (az != 0.0) {
        sinCos(az, s, c);
        const double r[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
        t.compose(fromRotationRows(r));
    }
    return t;
}

PovrayTransform PovrayTransform::axisRotation(const double axis[3], double degrees)
{
    const double len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    // A zero axis has no direction to normalize, so it yields no rotation.
    if (len == 0.0)
        return PovrayTransform();
    const double x = axis[0] / len, y = axis[1] / len, z = axis[2] / len;
    double s, c;
    sinCos(degrees, s, c);
    const double k = 1.0 - c;
    // Rodrigues' rotation as row vectors: the sense matches rotate about X, Y, Z.
    const double r[3][3] = {{c + k * x * x, k * x * y + s * z, k * x * z - s * y},
                            {k * x * y - s * z, c + k * y * y, k * y * z + s * x},
                            {k * x * z + s * y, k * y * z - s * x, c + k * z * z}};
    return fromRotationRows(r);
}

// Takes four rows of three, the translation in v[9] to v[11].
PovrayTransform PovrayTransform::fromRows(const double v[12])
{
    PovrayTransform t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            t.m[i][j] = v[i * 3 + j];
    const double(&a)[4][3] = t.m;
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    // Written as a negated comparison so that a NaN determinant is refused as well.
    if (!(std::fabs(det) > 1e-300) || !std::isfinite(det))
        throw std::runtime_error("the matrix is singular");
    // Inverse of the 3x3 part: transposed cofactors over the determinant.
    double b[3][3];
    b[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / det;
    b[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
    b[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
    b[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) / det;
    b[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
    b[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
    b[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / det;
    b[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
    b[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t.inv[i][j] = b[i][j];
    // The inverse must undo the translation after the linear part: doubling and then moving by 6
    // gives an inverse translation of -6 * 0.5 = -3.
    for (int j = 0; j < 3; ++j)
        t.inv[3][j] = -(a[3][0] * b[0][j] + a[3][1] * b[1][j] + a[3][2] * b[2][j]);
    return t;
}

// Appends next, so it acts after what is already here; the inverse therefore multiplies in the
// opposite order.
PovrayTransform& PovrayTransform::compose(const PovrayTransform& next)
{
    multiply(m, next.m, m);
    multiply(next.inv, inv, inv);
    return *this;
}

// Swaps the stored pair, so nothing is recomputed and no rounding is added.
PovrayTransform PovrayTransform::inverted() const
{
    PovrayTransform t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            t.m[i][j] = inv[i][j];
            t.inv[i][j] = m[i][j];
        }
    return t;
}

// Compares exactly, without tolerance: a 360 degree turn passes thanks to the exact quarter turns,
// while rounding left by other products can make it fail.
bool PovrayTransform::isIdentity() const
{
    const PovrayTransform id;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            if (m[i][j] != id.m[i][j])
                return false;
    return true;
}

void PovrayTransform::applyPoint(const double in[3], double out[3]) const
{
    // The temporary lets in and out be the same array.
    double r[3];
    for (int j = 0; j < 3; ++j)
        r[j] = in[0] * m[0][j] + in[1] * m[1][j] + in[2] * m[2][j] + m[3][j];
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
}

// Leaves out the translation row, since moving does not change a direction; the length still
// follows any scaling.
void PovrayTransform::applyDirection(const double in[3], double out[3]) const
{
    double r[3];
    for (int j = 0; j < 3; ++j)
        r[j] = in[0] * m[0][j] + in[1] * m[1][j] + in[2] * m[2][j];
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
}

MatrixPair PovrayTransform::toMatrixPair() const
{
    MatrixPair p;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            p.forward.m[i][j] = static_cast<float>(m[i][j]);
            p.inverse.m[i][j] = static_cast<float>(inv[i][j]);
        }
    return p;
}
