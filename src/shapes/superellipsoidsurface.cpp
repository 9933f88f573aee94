// Sampled on the angles of its parametric form, x = C(v)^n C(u)^e,
// y = C(v)^n S(u)^e, z = S(v)^n with C, S the cosine and sine raised to a
// power keeping their sign; each grid cell is cut into two triangles, as
// its corners need not lie in one plane.
#include "shapes/superellipsoidsurface.h"

#include <cmath>

namespace {

double signedPower(double b, double p)
{
    return b < 0 ? -std::pow(-b, p) : std::pow(b, p);
}

} // namespace

std::vector<PolygonSolid::Polygon> superellipsoidSurface(double e, double n, int segments)
{
    const int around = segments;
    const int rings = std::max(2, segments / 2);
    const double pi = 3.141592653589793;
    auto point = [&](int i, int j) {
        if (j == 0)
            return Vec3d(0, 0, -1);
        if (j == rings)
            return Vec3d(0, 0, 1);
        const double v = -pi / 2 + pi * j / rings;
        const double u = 2 * pi * (i % around) / around;
        const double cv = signedPower(std::cos(v), n);
        return Vec3d(cv * signedPower(std::cos(u), e), cv * signedPower(std::sin(u), e),
                     signedPower(std::sin(v), n));
    };
    std::vector<PolygonSolid::Polygon> out;
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < around; ++i) {
            const Vec3d a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1), d = point(i, j + 1);
            // u grows from +X to +Y and v from -Z to +Z: a, b, c winds outward.
            // At the poles one corner pair coincides: one triangle.
            if (j > 0)
                out.push_back({a, b, c});
            if (j + 1 < rings)
                out.push_back({a, c, d});
        }
    return out;
}
