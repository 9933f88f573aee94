// Each profile edge sweeps a band of faces, each face the planar trapezoid
// between the edge at two neighbouring angles (a triangle where an end of the
// edge lies on the axis). An edge's band faces outward when the profile is
// wound so that the solid lies to the edge's left in the (r, y) plane.
#include "shapes/revolutionsurface.h"

#include <cmath>

double signedArea(const std::vector<Point2>& p)
{
    double s = 0.0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Point2& u = p[i];
        const Point2& w = p[(i + 1) % p.size()];
        s += u.a * w.b - w.a * u.b;
    }
    return 0.5 * s;
}

std::vector<PolygonSolid::Polygon> revolutionSurface(const std::vector<Point2>& profileIn, int segments)
{
    std::vector<Point2> profile = profileIn;
    // Seen along +Z from the front the (r, y) plane at angle 0 is the x-y
    // plane; with r along x and y up the solid lies left of a counter-clockwise
    // profile. Angles grow from +X towards +Z.
    if (signedArea(profile) < 0)
        profile.assign(profileIn.rbegin(), profileIn.rend());
    std::vector<double> c(static_cast<size_t>(segments) + 1), s(c.size());
    for (int k = 0; k <= segments; ++k) {
        const double t = 6.283185307179586 * (k % segments) / segments;
        c[static_cast<size_t>(k)] = std::cos(t);
        s[static_cast<size_t>(k)] = std::sin(t);
    }
    auto at = [&](const Point2& p, int k) {
        return Vec3d(p.a * c[static_cast<size_t>(k)], p.b, p.a * s[static_cast<size_t>(k)]);
    };
    std::vector<PolygonSolid::Polygon> out;
    for (size_t i = 0; i < profile.size(); ++i) {
        const Point2& p = profile[i];
        const Point2& q = profile[(i + 1) % profile.size()];
        if (p.a == 0.0 && q.a == 0.0)
            continue;
        for (int k = 0; k < segments; ++k) {
            PolygonSolid::Polygon f;
            // Order p(k), q(k), q(k+1), p(k+1) winds outward for an edge with
            // the solid on its left, given angles growing from X to Z.
            f.push_back(at(p, k));
            if (q.a != 0.0) {
                f.push_back(at(q, k));
                f.push_back(at(q, k + 1));
            } else {
                f.push_back(at(q, k));
            }
            if (p.a != 0.0)
                f.push_back(at(p, k + 1));
            out.push_back(std::move(f));
        }
    }
    return out;
}
