#include "math/matrix4.h"

#include <cmath>

Matrix4 Matrix4::diagonal(float d0, float d1, float d2, float d3)
{
    Matrix4 r;
    r.m[0][0] = d0;
    r.m[1][1] = d1;
    r.m[2][2] = d2;
    r.m[3][3] = d3;
    return r;
}

Matrix4 Matrix4::translation(float tx, float ty, float tz)
{
    Matrix4 r;
    r.m[3][0] = tx;
    r.m[3][1] = ty;
    r.m[3][2] = tz;
    return r;
}

namespace {

// Identity with the upper-left 3x3 set from rows given in double.
Matrix4 fromRows(const double (&rows)[3][3])
{
    Matrix4 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = static_cast<float>(rows[i][j]);
    return r;
}

} // namespace

Matrix4 Matrix4::rotationX(float angle)
{
    const double c = std::cos(static_cast<double>(angle));
    const double s = std::sin(static_cast<double>(angle));
    return fromRows({{1, 0, 0}, {0, c, -s}, {0, s, c}});
}

Matrix4 Matrix4::rotationY(float angle)
{
    const double c = std::cos(static_cast<double>(angle));
    const double s = std::sin(static_cast<double>(angle));
    return fromRows({{c, 0, s}, {0, 1, 0}, {-s, 0, c}});
}

Matrix4 Matrix4::rotationZ(float angle)
{
    const double c = std::cos(static_cast<double>(angle));
    const double s = std::sin(static_cast<double>(angle));
    return fromRows({{c, -s, 0}, {s, c, 0}, {0, 0, 1}});
}

Matrix4 Matrix4::rotationBetween(const Vec3& u, const Vec3& v)
{
    if (u == v)
        return Matrix4();
    const Vec3d du(u), dv(v);
    double t = dot(du, dv);
    const Vec3d w = cross(du, dv);
    double s = length(w);
    Vec3d k;
    // Only an exactly vanishing cross product leaves no axis; a tiny one still
    // gives a unit axis in double, and the rotation then takes u exactly to v.
    if (s == 0.0) {
        if (t > 0.0)
            return Matrix4(); // same direction, only not equal within the tolerance
        // Opposite directions have no axis of their own: turn half way round the
        // axis perpendicular to u that is nearest to X (or to Y when u is along X).
        const Vec3d un = normalize(du);
        k = Vec3d(1, 0, 0) - un * un.x;
        if (length(k) < 0.5)
            k = Vec3d(0, 1, 0) - un * un.y;
        k = normalize(k);
        t = -1.0;
        s = 0.0;
    } else {
        k = w / s;
    }
    const double q = 1.0 - t;
    return fromRows({{t + q * k.x * k.x, q * k.x * k.y + s * k.z, q * k.x * k.z - s * k.y},
                     {q * k.x * k.y - s * k.z, t + q * k.y * k.y, q * k.y * k.z + s * k.x},
                     {q * k.x * k.z + s * k.y, q * k.y * k.z - s * k.x, t + q * k.z * k.z}});
}

Matrix4 Matrix4::transposed() const
{
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m[j][i];
    return r;
}

Matrix4 operator*(const Matrix4& a, const Matrix4& b)
{
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += static_cast<double>(a.m[i][k]) * b.m[k][j];
            r.m[i][j] = static_cast<float>(sum);
        }
    return r;
}

double determinant3(const Matrix4& m)
{
    const auto e = [&m](int r, int c) { return static_cast<double>(m.m[r][c]); };
    return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) -
           e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
           e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}
