/*
 * Triangulates simple polygons, convex and notched, in both windings, and checks by signed area
 * that the triangles add up to the polygon and turn the same way.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "shapes/polygontriangulation.h"

namespace {

double triangleArea(const std::vector<Point2>& p, const std::array<size_t, 3>& t)
{
    const Point2 &a = p[t[0]], &b = p[t[1]], &c = p[t[2]];
    return 0.5 * ((b.a - a.a) * (c.b - a.b) - (b.b - a.b) * (c.a - a.a));
}

TEST(PolygonTriangulation, CoversSimplePolygonsWithTheirWinding)
{
    const std::vector<std::vector<Point2>> polygons = {
        {{0, 0}, {1, 0}, {1, 1}, {0, 1}},                          // square
        {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}},          // L
        {{0, 0}, {0, 2}, {2, 2}, {2, 0}},                          // clockwise square
        {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}},                  // a straight corner
        {{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}},                  // deep notch
        {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}, // U
    };
    for (const auto& p : polygons) {
        const auto tris = triangulatePolygon(p);
        const double area = signedArea(p);
        double sum = 0.0;
        for (const auto& t : tris) {
            const double a = triangleArea(p, t);
            // The product is positive only when both areas have the same sign: the clockwise
            // square has area -4, so its triangles must be negative too. A flat triangle, as the
            // straight corner could give, has area 0 and fails.
            EXPECT_GT(a * area, 0.0) << "a triangle is wound against its polygon";
            sum += a;
        }
        EXPECT_NEAR(sum, area, 1e-12);
    }
}

} // namespace
