// Trees handed over to be freed on another core are all freed by the time
// the holder is gone, and a handle handed over is left empty at once.

#include <gtest/gtest.h>

#include "space/deferredrelease.h"
#include "spacetestutil.h"
#include "util/objectcounts.h"
#include "util/parallelwork.h"

using namespace spacetest;

TEST(DeferredRelease, EveryTreeHandedOverIsFreedWhenTheHolderGoes)
{
    LiveObjectCounter& partitions = ObjectCounts::counter("SpacePartition");
    for (const int threads : {1, 0}) {
        const ThreadLimit limit(threads);
        const auto before = partitions.snapshot().cur;
        {
            DeferredRelease releases;
            for (int i = 0; i < 3; ++i) {
                SpaceNodePtr tree = sphereTree({0.1f * i, 0, 0}, 1.0, 64); // above the hand-over size
                ASSERT_GT(partitions.snapshot().cur, before);
                releases.release(tree);
                EXPECT_FALSE(tree) << threads << " threads";
            }
            SpaceNodePtr small = boxTree({0, 0, 0}, {1, 1, 1});
            releases.release(small);
            EXPECT_FALSE(small);
        }
        EXPECT_EQ(partitions.snapshot().cur, before) << threads << " threads";
    }
}
