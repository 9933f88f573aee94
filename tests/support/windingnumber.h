#pragma once

// Judging a polygon mesh as a solid without trusting how it was made: its
// generalised winding number at a point (the solid angle it subtends over
// 4 pi, summed over fan triangles) and its enclosed volume (divergence
// theorem). For a closed, consistently outward mesh the winding number is 1
// inside and 0 outside; a hole or a flipped face shows up as a fraction or a
// wrong integer near it.

#include <array>
#include <cmath>
#include <vector>

namespace windingnumber {

using Point = std::array<double, 3>;
using Polygon = std::vector<Point>;

inline double solidAngle(const Point& p, const Point& a, const Point& b, const Point& c)
{
    const double ax = a[0] - p[0], ay = a[1] - p[1], az = a[2] - p[2];
    const double bx = b[0] - p[0], by = b[1] - p[1], bz = b[2] - p[2];
    const double cx = c[0] - p[0], cy = c[1] - p[1], cz = c[2] - p[2];
    const double la = std::sqrt(ax * ax + ay * ay + az * az);
    const double lb = std::sqrt(bx * bx + by * by + bz * bz);
    const double lc = std::sqrt(cx * cx + cy * cy + cz * cz);
    const double det = ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
    const double div = la * lb * lc + (ax * bx + ay * by + az * bz) * lc + (ax * cx + ay * cy + az * cz) * lb +
                       (bx * cx + by * cy + bz * cz) * la;
    return 2.0 * std::atan2(det, div);
}

// Counter-clockwise polygons seen from outside give +1 inside.
inline double windingNumber(const std::vector<Polygon>& mesh, const Point& p)
{
    double sum = 0;
    for (const Polygon& poly : mesh)
        for (size_t i = 1; i + 1 < poly.size(); ++i)
            sum += solidAngle(p, poly[0], poly[i], poly[i + 1]);
    return sum / (4.0 * M_PI);
}

// Signed: positive for an outward mesh, negative for an inside-out one.
inline double volume(const std::vector<Polygon>& mesh)
{
    double sum = 0;
    for (const Polygon& poly : mesh)
        for (size_t i = 1; i + 1 < poly.size(); ++i) {
            const Point &a = poly[0], &b = poly[i], &c = poly[i + 1];
            sum += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                   a[2] * (b[0] * c[1] - b[1] * c[0]);
        }
    return sum / 6.0;
}

} // namespace windingnumber
