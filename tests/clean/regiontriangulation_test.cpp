// Triangulating a region and fanning a loop, at the corner cases that left
// the big scenes crashed or open.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "clean/regiontriangulation.h"

namespace {

// Corners on one line make a triangulation whose faces are edges, with no
// third neighbour: reading that neighbour crashed the big scenes. Such a
// region encloses nothing and is refused, whatever the corner count.
TEST(RegionTriangulation, CornersOnOneLineAreRefused)
{
    const std::vector<Vec3> positions = {{0, 1, 0}, {0.25f, 1, 0.25f}, {0.5f, 1, 0.5f}, {1, 1, 1}, {0.75f, 1, 0.75f}};
    const std::vector<std::vector<std::int32_t>> loops = {{0, 2, 3}, {0, 1, 2, 3, 4}, {0, 3, 2, 1}};
    for (const auto& loop : loops) {
        CoplanarRegion region;
        region.loops.push_back(loop);
        std::vector<MeshTriangle> triangles;
        EXPECT_FALSE(triangulateRegion(region, positions, Plane(0, 1, 0, -1), triangles)) << loop.size() << " corners";
        EXPECT_TRUE(triangles.empty()) << loop.size() << " corners";
    }
}

// The fan starts at a corner from which no triangle is flat: from corner 0
// the first triangle has no area and, dropped, would leave a crack.
TEST(RegionTriangulation, AFanLeavesNoCrack)
{
    const std::vector<Vec3> positions = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 0, 1}};
    std::vector<MeshTriangle> triangles;
    appendFan({0, 1, 2, 3}, positions, triangles);
    ASSERT_EQ(triangles.size(), 2u);
    double area = 0.0;
    for (const MeshTriangle& t : triangles) {
        const Vec3d a(positions[t[0]]), b(positions[t[1]]), c(positions[t[2]]);
        const double twice = length(cross(b - a, c - a));
        EXPECT_GT(twice, 0.5);
        area += 0.5 * twice;
    }
    EXPECT_NEAR(area, 1.0, 1e-12);
}

} // namespace
