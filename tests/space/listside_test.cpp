#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "space/listside.h"
#include "space/spacetestutil.h"

namespace {

// The walk the faces' own tests give: on while every face lies on one side.
const ISpaceNode* descendByFaces(const ISpaceNode* node, const FaceListImpl& list, int& side)
{
    while (const SpacePartition* p = node->asPartition()) {
        int s = 0;
        for (const Face& f : list) {
            const Classification c = f->classify(p->plane());
            const int fs = c == CLASS_POSITIVE ? 1 : c == CLASS_NEGATIVE ? -1 : 0;
            if (fs == 0 || (s != 0 && fs != s)) {
                s = 0;
                break;
            }
            s = fs;
        }
        if (s == 0)
            break;
        node = (s < 0 ? p->negative : p->positive).get();
        side = s;
    }
    return node;
}

// A flat round polygon facing +x: the shape of a box face clipped by a sphere.
Face disk(const Vec3& centre, double radius, int corners)
{
    const Vec3 u(0, 1, 0), v(0, 0, 1);
    std::vector<Vertex> vertices;
    for (int k = 0; k < corners; ++k) {
        const double a = 2.0 * std::numbers::pi * k / corners;
        const double cu = radius * std::cos(a), cv = radius * std::sin(a);
        vertices.emplace_back(Vec3(static_cast<float>(centre.x + cu * u.x + cv * v.x),
                                   static_cast<float>(centre.y + cu * u.y + cv * v.y),
                                   static_cast<float>(centre.z + cu * u.z + cv * v.z)));
    }
    return Face::make(0, std::move(vertices), Plane(1.0f, 0.0f, 0.0f, -centre.x));
}

// Down a fine sphere's chain, round flat lists lying just inside it, on it
// and a little outside, at unit size and far away, stop where the faces'
// own tests stop them, on the same side: a few large pieces (judged face by
// face) and many pieces (judged by the list's box and disk first).
TEST(ListSide, StopsWhereTheFacesOwnTestsStop)
{
    struct Case {
        std::string name;
        double radius; // of the disk, in the plane x = 0.79 of a unit sphere
        Vec3 shift;
    };
    const double rim = std::sqrt(1.0 - 0.79 * 0.79);
    const Case cases[] = {
        {"inside", rim * 0.97, {0, 0, 0}},
        {"on the rim", rim, {0, 0, 0}},
        {"past the rim", rim * 1.05, {0, 0, 0}},
        {"inside, far away", rim * 0.97, {2000.0f, -500.0f, 300.0f}},
    };
    for (const Case& c : cases) {
        const SpaceNodePtr sphere = spacetest::sphereTree(c.shift, 1.0, 48);
        const Vec3 centre(0.79f + c.shift.x, c.shift.y, c.shift.z);
        for (const int pieces : {1, 12}) {
            SCOPED_TRACE(c.name + ", " + std::to_string(pieces + 1) + " faces");
            FaceListImpl list;
            list.add(disk(centre, c.radius, 240));
            // Smaller pieces in the same plane, as splits leave them.
            for (int k = 0; k < pieces; ++k)
                list.add(disk(centre, c.radius * (0.5 - 0.03 * k), pieces == 1 ? 24 : 6));
            int side = 7;
            int expectedSide = 7;
            const ISpaceNode* reached = descendOneSided(sphere.get(), list, side);
            const ISpaceNode* expected = descendByFaces(sphere.get(), list, expectedSide);
            EXPECT_EQ(reached, expected);
            EXPECT_EQ(side, expectedSide);
            EXPECT_NE(expected, sphere.get()); // the walk does go down the chain
        }
    }
}

} // namespace
