#pragma once

// Independent checks of a closed polygon surface: the enclosed volume by
// signed tetrahedra, point membership by the generalized winding number, and
// the volumes of the tessellated round solids. Every test that measures a
// solid goes through these.

#include <cmath>
#include <vector>

namespace geometrycheck {

struct P3 {
    double x = 0, y = 0, z = 0;
};

inline P3 operator-(const P3& a, const P3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline P3 operator+(const P3& a, const P3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline P3 operator*(const P3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double dot(const P3& a, const P3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline P3 cross(const P3& a, const P3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double norm(const P3& a) { return std::sqrt(dot(a, a)); }

using Polygon = std::vector<P3>;
using Surface = std::vector<Polygon>;

// Signed volume: positive for a closed surface whose polygons wind
// counter-clockwise seen from outside.
inline double volume(const Surface& s)
{
    double v = 0;
    for (const Polygon& p : s)
        for (size_t i = 1; i + 1 < p.size(); ++i)
            v += dot(p[0], cross(p[i], p[i + 1]));
    return v / 6.0;
}

inline double area(const Surface& s)
{
    double a = 0;
    for (const Polygon& p : s)
        for (size_t i = 1; i + 1 < p.size(); ++i)
            a += 0.5 * norm(cross(p[i] - p[0], p[i + 1] - p[0]));
    return a;
}

// Generalized winding number of q: about 1 inside a closed outward surface,
// 0 outside, -1 inside an inside-out one.
inline double winding(const Surface& s, const P3& q)
{
    constexpr double FOUR_PI = 12.566370614359172;
    double total = 0;
    for (const Polygon& p : s)
        for (size_t i = 1; i + 1 < p.size(); ++i) {
            const P3 a = p[0] - q, b = p[i] - q, c = p[i + 1] - q;
            const double la = norm(a), lb = norm(b), lc = norm(c);
            const double num = dot(a, cross(b, c));
            const double den = la * lb * lc + dot(a, b) * lc + dot(b, c) * la + dot(c, a) * lb;
            total += 2.0 * std::atan2(num, den);
        }
    return total / FOUR_PI;
}

// Newell normal of a polygon (its winding direction times twice its area).
inline P3 newell(const Polygon& p)
{
    P3 n;
    for (size_t i = 0; i < p.size(); ++i) {
        const P3& a = p[i];
        const P3& b = p[(i + 1) % p.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

// Volume of a frustum of two similar regular n-gons (circumradii r1, r2, the
// same angles) a height h apart; n-gon area is n/2 r^2 sin(2 pi / n).
inline double polygonFrustumVolume(int n, double r1, double r2, double h)
{
    const double k = 0.5 * n * std::sin(6.283185307179586 / n);
    const double a1 = k * r1 * r1, a2 = k * r2 * r2;
    return h / 3.0 * (a1 + a2 + std::sqrt(a1 * a2));
}

// The tessellated sphere of a resolution: bands of equal height whose ring
// radii follow r sqrt(1 - s^2).
inline double tessellatedSphereVolume(double r, int n)
{
    double v = 0;
    for (int i = 0; i < n; ++i) {
        const double s1 = -1.0 + 2.0 * i / n, s2 = -1.0 + 2.0 * (i + 1) / n;
        v += polygonFrustumVolume(n, r * std::sqrt(std::fabs(1 - s1 * s1)), r * std::sqrt(std::fabs(1 - s2 * s2)),
                                  2.0 * r / n);
    }
    return v;
}

} // namespace geometrycheck
