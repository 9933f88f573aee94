// Side faces are the quads over the polygon's edges (planar: for a conic
// sweep they lie in planes through the apex); the caps are the polygon,
// triangulated so that every face is convex.
#include "shapes/prismsurface.h"

#include "shapes/polygontriangulation.h"

std::vector<PolygonSolid::Polygon> prismSurface(const std::vector<Point2>& polygonIn, double y1, double y2,
                                                bool conic)
{
    std::vector<Point2> polygon = polygonIn;
    // In the x-z plane seen from +Y, counter-clockwise (x to z) winds the
    // bottom cap outward (-Y); make the polygon that way round.
    if (signedArea(polygon) < 0)
        polygon.assign(polygonIn.rbegin(), polygonIn.rend());
    auto at = [&](const Point2& p, double y) {
        const double k = conic ? y : 1.0;
        return Vec3d(p.a * k, y, p.b * k);
    };
    std::vector<PolygonSolid::Polygon> out;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const Point2& p = polygon[i];
        const Point2& q = polygon[(i + 1) % n];
        // The solid lies left of the edge p-q (seen from +Y): up the p side first.
        if (conic && y1 == 0.0)
            out.push_back({at(p, y1), at(p, y2), at(q, y2)});
        else
            out.push_back({at(p, y1), at(p, y2), at(q, y2), at(q, y1)});
    }
    for (const auto& t : triangulatePolygon(polygon)) {
        if (!(conic && y1 == 0.0))
            out.push_back({at(polygon[t[0]], y1), at(polygon[t[1]], y1), at(polygon[t[2]], y1)});
        out.push_back({at(polygon[t[2]], y2), at(polygon[t[1]], y2), at(polygon[t[0]], y2)});
    }
    return out;
}
