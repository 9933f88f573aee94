/*
 * Checks that orienting a closed triangle mesh gives a consistent outward winding, and that a
 * refused mesh is reported with a reason and left unchanged. Both tests index into the same eight
 * cube corners.
 */
#include <gtest/gtest.h>

#include "shapes/trianglemesh.h"

namespace {

// Adds the signed volumes of the tetrahedra from the origin to each triangle; for a closed mesh
// wound outward the sum is positive.
double signedVolume(const std::vector<Vec3d>& v, const std::vector<std::array<int, 3>>& t)
{
    double s = 0;
    for (const auto& f : t)
        s += dot(v[static_cast<size_t>(f[0])], cross(v[static_cast<size_t>(f[1])], v[static_cast<size_t>(f[2])]));
    return s / 6.0;
}

const std::vector<Vec3d> CUBE = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                 {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

TEST(OrientClosedMesh, TurnsEveryTriangleOutward)
{
    // The cube's twelve triangles, some wound inward on purpose.
    std::vector<std::array<int, 3>> t = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 7, 6}, {0, 1, 5}, {0, 4, 5},
                                         {3, 6, 2}, {3, 7, 6}, {0, 7, 3}, {0, 4, 7}, {1, 2, 6}, {1, 5, 6}};
    std::string reason;
    ASSERT_TRUE(orientClosedMesh(CUBE, t, reason)) << reason;
    // The sign matters: a mesh turned consistently inward would give -1 and still pass the edge
    // check below.
    EXPECT_NEAR(signedVolume(CUBE, t), 1.0, 1e-12);
    // Every edge is now run once each way.
    for (const auto& a : t)
        for (int k = 0; k < 3; ++k) {
            const int p = a[static_cast<size_t>(k)], q = a[static_cast<size_t>((k + 1) % 3)];
            int reverse = 0;
            for (const auto& b : t)
                for (int j = 0; j < 3; ++j)
                    reverse += b[static_cast<size_t>(j)] == q && b[static_cast<size_t>((j + 1) % 3)] == p;
            // At first {4, 5, 6} and {4, 7, 6} both run their shared edge from 6 to 4, so one of
            // them has to be flipped to pass.
            EXPECT_EQ(reverse, 1);
        }
}

TEST(OrientClosedMesh, RefusesOpenAndNonManifoldMeshes)
{
    const struct {
        std::vector<std::array<int, 3>> triangles;
        const char* reason;
    } cases[] = {
        {{{0, 1, 2}, {0, 2, 3}}, "is not closed"},
        // Three triangles on one edge.
        {{{0, 1, 2}, {0, 1, 3}, {0, 1, 4}, {1, 2, 3}, {0, 2, 3}, {1, 2, 4}, {0, 2, 4}}, "is not closed"},
    };
    for (const auto& c : cases) {
        std::vector<std::array<int, 3>> t = c.triangles;
        std::string reason;
        EXPECT_FALSE(orientClosedMesh(CUBE, t, reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(t, c.triangles); // left as they were
    }
}

} // namespace
