#include "shapes/torussurface.h"

#include <cmath>

#include "shapes/revolutionsurface.h"

std::vector<PolygonSolid::Polygon> torusSurface(double major, double minor, int segments)
{
    // The tube's cross-section, counter-clockwise in (radius, height), turned
    // about the axis.
    std::vector<Point2> circle;
    for (int j = 0; j < segments; ++j) {
        const double a = 6.283185307179586 * j / segments;
        circle.push_back({major + minor * std::cos(a), minor * std::sin(a)});
    }
    return revolutionSurface(circle, segments);
}
