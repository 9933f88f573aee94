/*
 * Builds solids from boxes and spheres, combines them by union, intersection and difference, and
 * checks the surface that the clean-up makes of their boundary. The trees go through
 * cleantest::expectCleanSolid, which compares the cleaned mesh with the tree's own boundary and
 * hands the mesh back. Tests with a known result then add exact counts of triangles, corners or
 * copies. The random scenes draw from one generator, so their content depends on the order of the
 * draws.
 */
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cleantestutil.h"

namespace {

using spacetest::boxTree;
using spacetest::sphereTree;

// The order of a and b matters for a difference, where b is taken away from a. The result can be
// null, which the random scenes check for.
SpaceNodePtr merged(const SpaceNodePtr& a, const SpaceNodePtr& b, int op)
{
    return SpaceTree::merge(a, b, op);
}

TEST(CleanSurface, SolidsKeepTheirShapeAndCloseUp)
{
    struct Case {
        const char* name;
        SpaceNodePtr tree;
    };
    // The drill runs from z = -1 to 4, past both ends of the 0..3 box, so it opens a tunnel. The
    // cavity's sphere, of radius 1 around the box's centre, stays inside and leaves a second,
    // separate inner surface.
    const Case cases[] = {
        {"overlapping boxes", merged(boxTree({0, 0, 0}, {2, 2, 2}), boxTree({1, 1, 1}, {3, 3, 3}), SpaceTree::MERGE_UNION)},
        {"box drilled through", merged(boxTree({0, 0, 0}, {3, 3, 3}), boxTree({1, 1, -1}, {2, 2, 4}), SpaceTree::MERGE_DIFFERENCE)},
        {"box with a cavity", merged(boxTree({0, 0, 0}, {3, 3, 3}), sphereTree({1.5f, 1.5f, 1.5f}, 1.0, 10), SpaceTree::MERGE_DIFFERENCE)},
        {"box cut by a sphere", merged(boxTree({-0.7f, -0.7f, -0.7f}, {0.8f, 0.75f, 0.7f}), sphereTree({0, 0, 0}, 1.0, 16), SpaceTree::MERGE_INTERSECTION)},
        {"two spheres", merged(sphereTree({0, 0, 0}, 1.0, 12), sphereTree({1.2f, 0.1f, 0.05f}, 1.0, 12), SpaceTree::MERGE_UNION)},
        {"box minus sphere", merged(boxTree({0, 0, 0}, {2, 2, 2}), sphereTree({2, 2, 2}, 1.2, 12), SpaceTree::MERGE_DIFFERENCE)},
    };
    for (const Case& c : cases)
        cleantest::expectCleanSolid(c.tree, c.name);
}

// Faces that survive whole come out as their own polygon, and fragments of
// one face are joined again, so a box made of pieces is a box of 12 triangles.
TEST(CleanSurface, FragmentsOfOneFaceAreJoined)
{
    struct Case {
        const char* name;
        SpaceNodePtr tree;
    };
    // Each case ends as one plain box. In the last, the cutter starts at x = 1 and overshoots in y
    // and z, so the difference keeps x 0..1, the intersection keeps 1..2, and their union is 0..2
    // again.
    const Case cases[] = {
        {"one box", boxTree({0, 0, 0}, {1, 2, 3})},
        {"two boxes side by side", merged(boxTree({0, 0, 0}, {1, 1, 1}), boxTree({1, 0, 0}, {2, 1, 1}), SpaceTree::MERGE_UNION)},
        {"box inside a box", merged(boxTree({0, 0, 0}, {4, 4, 4}), boxTree({1, 1, 1}, {2, 2, 2}), SpaceTree::MERGE_UNION)},
        {"box cut in two and glued", merged(merged(boxTree({0, 0, 0}, {2, 1, 1}), boxTree({1, -1, -1}, {3, 2, 2}), SpaceTree::MERGE_DIFFERENCE),
                                            merged(boxTree({0, 0, 0}, {2, 1, 1}), boxTree({1, -1, -1}, {3, 2, 2}), SpaceTree::MERGE_INTERSECTION),
                                            SpaceTree::MERGE_UNION)},
    };
    for (const Case& c : cases) {
        const IndexedMesh mesh = cleantest::expectCleanSolid(c.tree, c.name);
        // Six faces of two triangles each; a seam or split point left over from the pieces would
        // raise this count or the next.
        EXPECT_EQ(mesh.polygonCount(), 12u) << c.name;
        EXPECT_EQ(mesh.positions.size(), 8u) << c.name;
    }
}

// Where the solid touches itself at an edge or a corner, each sheet gets its
// own copy of the shared positions, so every edge still has exactly two uses.
TEST(CleanSurface, TouchingSheetsGetTheirOwnCorners)
{
    struct Case {
        const char* name;
        SpaceNodePtr tree;
        std::size_t copies;
    };
    // The common edge has two end corners and each needs one extra copy, giving 2; a common corner
    // needs just 1.
    const Case cases[] = {
        {"boxes on a common edge", merged(boxTree({0, 0, 0}, {1, 1, 1}), boxTree({1, 1, 0}, {2, 2, 1}), SpaceTree::MERGE_UNION), 2},
        {"boxes on a common corner", merged(boxTree({0, 0, 0}, {1, 1, 1}), boxTree({1, 1, 1}, {2, 2, 2}), SpaceTree::MERGE_UNION), 1},
    };
    for (const Case& c : cases) {
        CleanStats stats;
        const IndexedMesh mesh = cleantest::expectCleanSolid(c.tree, c.name, &stats);
        EXPECT_EQ(stats.sheetCopies, c.copies) << c.name;
        // Two boxes of 12 triangles each, as touching removes no face.
        EXPECT_EQ(mesh.polygonCount(), 24u) << c.name;
    }
}

TEST(CleanSurface, EmptyBoundaryGivesEmptyMesh)
{
    FaceListImpl none;
    const CleanSurface surface = cleanFaces(none);
    EXPECT_TRUE(surface.triangles.empty());
    EXPECT_EQ(toIndexedMesh(surface).polygonCount(), 0u);
}

// Random unions, intersections and differences of boxes and spheres.
TEST(CleanSurface, RandomScenesStayClosedAndKeepTheirSolid)
{
    // The fixed seed repeats the same scenes from run to run, though the standard leaves the
    // distribution's algorithm open, so another library may yield others.
    std::mt19937 random(20261222);
    const auto uniform = [&random](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    const auto solid = [&]() {
        const Vec3 c(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
        if (random() % 2 == 0)
            return sphereTree(c, uniform(0.5f, 1.2f), 6 + static_cast<int>(random() % 8));
        // Half the box's size along each axis, so its sides measure from 0.6 to 2.4.
        const Vec3 h(uniform(0.3f, 1.2f), uniform(0.3f, 1.2f), uniform(0.3f, 1.2f));
        return boxTree(c - h, c + h);
    };
    const int ops[] = {SpaceTree::MERGE_UNION, SpaceTree::MERGE_INTERSECTION, SpaceTree::MERGE_DIFFERENCE};
    int checked = 0;
    for (int scene = 0; scene < 24; ++scene) {
        SpaceNodePtr tree = solid();
        // One to three further solids, so a scene combines two to four.
        const int count = 1 + static_cast<int>(random() % 3);
        for (int i = 0; i < count; ++i)
            tree = merged(tree, solid(), ops[random() % 3]);
        // Intersections and differences can leave nothing to check.
        if (!tree || tree->asPartition() == nullptr)
            continue;
        cleantest::expectCleanSolid(tree, "random scene " + std::to_string(scene));
        ++checked;
    }
    // Guards against passing by skipping: more than half of the 24 scenes must have been checked.
    EXPECT_GT(checked, 12);
}

} // namespace
