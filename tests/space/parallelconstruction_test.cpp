// Trees whose sides are built on several threads: the same tree, bit for
// bit, for one, two and many threads.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "face/maximalareasplit.h"
#include "spacetestutil.h"
#include "treecompare.h"
#include "util/parallelwork.h"

using namespace spacetest;

namespace {

// Spheres of different sizes in a grid, overlapping their neighbours: the
// largest faces' planes part the list into large sides, and cut faces.
FaceListImpl sphereGrid()
{
    FaceListImpl faces;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 6; ++j) {
            FaceListImpl one;
            sphereFaces(0, one, 0.8 + 0.05 * ((i + j) % 3), 16 + (i + j) % 5, 16 + (i + j) % 5, true);
            one.transform(MatrixPair::translation(1.5f * i, 0.1f * j, 1.4f * j));
            faces.appendValid(one);
        }
    return faces;
}

SpaceNodePtr buildOn(int threads, const FaceListImpl& faces)
{
    const ThreadLimit limit(threads);
    MaximalAreaSplit strategy;
    return SpaceTree::construct(faces, strategy, 0);
}

TEST(ParallelConstruction, SameTreeForAnyThreadCount)
{
    const FaceListImpl faces = sphereGrid();
    ASSERT_GT(faces.size(), 12000u);
    const SpaceNodePtr one = buildOn(1, faces);
    EXPECT_GT(SpaceTree::countPartitions(one), static_cast<int>(faces.size()));
    for (const int threads : {2, 3, 16})
        EXPECT_EQ(treeDifference(one, buildOn(threads, faces)), "") << threads << " threads";
    EXPECT_EQ(treeDifference(one, buildOn(0, faces)), "") << "all cores";
}

TEST(ParallelConstruction, OneThreadLimitHoldsOnlyWhileItLives)
{
    {
        const ThreadLimit limit(1);
        EXPECT_FALSE(parallelWorkAllowed());
        {
            const ThreadLimit wider(4);
            // The smallest limit in force wins.
            EXPECT_FALSE(parallelWorkAllowed());
        }
        EXPECT_FALSE(parallelWorkAllowed());
    }
    const ThreadLimit all(0);
    EXPECT_EQ(parallelWorkAllowed(), std::thread::hardware_concurrency() > 1);
}

} // namespace
