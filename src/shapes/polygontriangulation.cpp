/*
 * Shrinks a polygon corner by corner, taking off a convex corner whose triangle holds no other
 * remaining corner. The corners left are a ring of indices run counter-clockwise whatever the
 * input's winding, so a positive turn means convex throughout, and triples are reversed again on
 * output for a clockwise input. Each pass of the outer loop removes one corner or ends in the fan,
 * so the loop ends.
 */
#include "shapes/polygontriangulation.h"

namespace {

double cross2(const Point2& o, const Point2& p, const Point2& q)
{
    // Positive when q lies left of the line from o to p: (0,0), (1,0), (0,1) gives 1.
    return (p.a - o.a) * (q.b - o.b) - (p.b - o.b) * (q.a - o.a);
}

// Inside or on the boundary: a corner touching an ear's edge would be cut off.
bool insideTriangle(const Point2& p, const Point2& a, const Point2& b, const Point2& c)
{
    return cross2(a, b, p) >= 0 && cross2(b, c, p) >= 0 && cross2(c, a, p) >= 0;
}

} // namespace

std::vector<std::array<size_t, 3>> triangulatePolygon(const std::vector<Point2>& polygon)
{
    std::vector<std::array<size_t, 3>> out;
    const bool ccw = signedArea(polygon) >= 0;
    std::vector<size_t> ring;
    for (size_t i = 0; i < polygon.size(); ++i)
        ring.push_back(ccw ? i : polygon.size() - 1 - i);
    auto emit = [&](size_t a, size_t b, size_t c) {
        if (ccw)
            out.push_back({a, b, c});
        else
            out.push_back({c, b, a});
    };
    while (ring.size() > 3) {
        bool clipped = false;
        for (size_t k = 0; k < ring.size(); ++k) {
            const size_t ia = ring[(k + ring.size() - 1) % ring.size()], ib = ring[k],
                         ic = ring[(k + 1) % ring.size()];
            const Point2 &a = polygon[ia], &b = polygon[ib], &c = polygon[ic];
            const double turn = cross2(a, b, c);
            if (turn < 0)
                continue;
            if (turn == 0) { // a straight corner: drop it, no triangle
                ring.erase(ring.begin() + static_cast<long>(k));
                clipped = true;
                break;
            }
            bool empty = true;
            // Corners are compared by position as well as index: a point the ring visits twice
            // would count as inside, since the boundary counts, and block the ear.
            auto corner = [&](const Point2& q) {
                return (q.a == a.a && q.b == a.b) || (q.a == b.a && q.b == b.b) || (q.a == c.a && q.b == c.b);
            };
            for (size_t j : ring)
                if (j != ia && j != ib && j != ic && !corner(polygon[j]) && insideTriangle(polygon[j], a, b, c)) {
                    empty = false;
                    break;
                }
            if (!empty)
                continue;
            emit(ia, ib, ic);
            ring.erase(ring.begin() + static_cast<long>(k));
            clipped = true;
            break;
        }
        // The ring is unchanged, so another pass would find nothing either.
        if (!clipped) {
            for (size_t k = 1; k + 1 < ring.size(); ++k)
                emit(ring[0], ring[k], ring[k + 1]);
            return out;
        }
    }
    // The last three corners may be collinear, and inputs of fewer than three arrive here with a
    // shorter ring.
    if (ring.size() == 3 && cross2(polygon[ring[0]], polygon[ring[1]], polygon[ring[2]]) != 0)
        emit(ring[0], ring[1], ring[2]);
    return out;
}
