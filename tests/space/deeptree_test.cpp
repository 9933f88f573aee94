// Trees as deep as a finely tessellated sphere's: a sphere of resolution 512
// has 262,144 faces, and its tree is a chain of that many partitions. Every
// operation on it must finish without running out of stack.

#include <gtest/gtest.h>

#include <new>

#include "space/deepstack.h"

#include "spacetestutil.h"

using namespace spacetest;

namespace {

// The chain construction makes for a convex solid when the strategy takes
// the faces in list order, built here directly (construction itself costs
// time quadratic in the face count).
SpaceNodePtr convexChain(const FaceListImpl& faces)
{
    SpaceNodePtr t = inLeaf();
    for (std::size_t i = faces.size(); i-- > 0;) {
        FaceList one = FaceList::make();
        one.edit().add(faces[i]);
        t = SpaceNodePtr(new SpacePartition(Partition(faces[i]->plane(), one), t, outLeaf()));
    }
    return t;
}

TEST(DeepTree, SphereOfResolution512SurvivesEveryOperation)
{
    const int faces0 = liveCount("FaceImpl");
    const int nodes0 = liveCount("SpacePartition");
    {
        FaceListImpl faces;
        sphereFaces(0, faces, 1.0, 512, 512, true);
        ASSERT_EQ(faces.size(), 262144u);
        SpaceNodePtr sphere = convexChain(faces);
        EXPECT_EQ(SpaceTree::height(sphere), 262144);
        EXPECT_EQ(SpaceTree::countPartitions(sphere), 262144);
        EXPECT_TRUE(SpaceTree::consistent(sphere));
        EXPECT_EQ(sphere->locatePoint({0, 0, 0}), -1);
        EXPECT_EQ(sphere->locatePoint({0, 1.01f, 0}), 1);
        EXPECT_NEAR(treeVolume(sphere), 4.18879, 1e-3);
        const Bounds box = sphere->bounds();
        EXPECT_NEAR(box.max.y, 1.0, 1e-6);

        SpaceNodePtr moved = sphere;
        SpaceTree::transform(moved, MatrixPair::translation(2, 0, 0));
        EXPECT_EQ(moved->locatePoint({2, 0, 0}), -1);
        EXPECT_EQ(moved->locatePoint({0, 0, 0}), 1);

        SpaceNodePtr inverted = sphere;
        SpaceTree::invert(inverted);
        EXPECT_EQ(inverted->locatePoint({0, 0, 0}), 1);
        EXPECT_EQ(inverted->locatePoint({0, 3, 0}), -1);

        // A small box through the sphere's surface: the merge recurses along
        // the whole chain.
        SpaceNodePtr box1 = boxTree({0.8f, -0.1f, -0.1f}, {1.2f, 0.1f, 0.1f});
        SpaceNodePtr u = SpaceTree::merge(sphere, box1, SpaceTree::MERGE_UNION);
        EXPECT_EQ(u->locatePoint({1.15f, 0, 0}), -1);
        EXPECT_EQ(u->locatePoint({0, 0, 0}), -1);
        EXPECT_EQ(u->locatePoint({1.25f, 0, 0}), 1);
        SpaceNodePtr d = SpaceTree::merge(sphere, box1, SpaceTree::MERGE_DIFFERENCE);
        EXPECT_EQ(d->locatePoint({0.85f, 0, 0}), 1);
        EXPECT_EQ(d->locatePoint({0, 0, 0}), -1);
        EXPECT_EQ(d->locatePoint({1.15f, 0, 0}), 1);

        bool reached[2] = {false, false};
        sphere->traceSegment({0, -2, 0}, {0, 2, 0}, reached);
        EXPECT_TRUE(reached[0] && reached[1]);
    }
    EXPECT_EQ(liveCount("FaceImpl"), faces0);
    EXPECT_EQ(liveCount("SpacePartition"), nodes0);
}

// A stack that cannot be had (here a thousand times more than any machine
// has) is running out of memory, which the run reports as such.
TEST(DeepTree, NoRoomForTheStackIsRunningOutOfMemory)
{
    bool ran = false;
    EXPECT_THROW(SpaceStack::runOnOwnStack(SpaceStack::levelsFitting(std::size_t(1) << 50), [&] { ran = true; }),
                 std::bad_alloc);
    EXPECT_FALSE(ran);
}

} // namespace
