#include "evaluation/treesorting.h"

#include <gtest/gtest.h>

#include "evaluation/evaluationtestutil.h"
#include "space/spaceleaf.h"

namespace {

using evaltest::area;
using evaltest::squareZ;

// Squares sorted by the unit cube's tree: the areas on each side, and a face
// that does not change sides comes back uncut (the very same face).
TEST(TreeSorting, PiecesLandOnTheSideTheirPointsLie)
{
    const SpaceNodePtr cube = evaltest::boxTree({0, 0, 0}, {1, 1, 1});
    const struct {
        const char* name;
        Face face;
        int look;
        double inside;
        double outside;
        bool uncut;
    } cases[] = {
        {"crossing the cube", squareZ({0.5f, 0.5f, 0.5f}, 2.0f), +1, 1.0, 3.0, false},
        {"far outside", squareZ({3, 3, 0.5f}, 1.0f), +1, 0.0, 1.0, true},
        {"well inside", squareZ({0.5f, 0.5f, 0.5f}, 0.5f), -1, 0.25, 0.0, true},
        // On the top face, facing up as the top does: above it is outside.
        {"on the top, facing up, judged in front", squareZ({0.5f, 0.5f, 1}, 0.5f), +1, 0.0, 0.25, true},
        {"on the top, facing up, judged behind", squareZ({0.5f, 0.5f, 1}, 0.5f), -1, 0.25, 0.0, true},
        {"on the top, facing down, judged in front", squareZ({0.5f, 0.5f, 1}, 0.5f, false), +1, 0.25, 0.0, true},
        {"on the top, facing down, judged behind", squareZ({0.5f, 0.5f, 1}, 0.5f, false), -1, 0.0, 0.25, true},
        {"on the top plane, half over the edge", squareZ({1, 0.5f, 1}, 1.0f), -1, 0.5, 0.5, false},
    };
    for (const auto& c : cases) {
        FaceListImpl faces;
        faces.add(c.face);
        FaceListImpl inside;
        FaceListImpl outside;
        sortByTree(cube, faces, c.look, inside, outside);
        EXPECT_NEAR(area(inside), c.inside, 1e-5) << c.name;
        EXPECT_NEAR(area(outside), c.outside, 1e-5) << c.name;
        if (c.uncut) {
            const FaceListImpl& all = inside.empty() ? outside : inside;
            ASSERT_EQ(all.size(), 1u) << c.name;
            EXPECT_EQ(all[0].get(), c.face.get()) << c.name;
        } else {
            EXPECT_GT(inside.size() + outside.size(), 1u) << c.name;
        }
    }
}

// A leaf tree puts everything on its side; the lists are appended to.
TEST(TreeSorting, LeavesAndAppending)
{
    FaceListImpl faces;
    faces.add(squareZ({0, 0, 0}, 1.0f));
    faces.add(squareZ({5, 0, 0}, 1.0f));
    FaceListImpl inside;
    FaceListImpl outside;
    sortByTree(inLeaf(), faces, +1, inside, outside);
    sortByTree(outLeaf(), faces, -1, inside, outside);
    EXPECT_EQ(inside.size(), 2u);
    EXPECT_EQ(outside.size(), 2u);
}

} // namespace
