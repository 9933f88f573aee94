// Reading a tree's boundary back: a large tree is walked in pieces on all
// cores, and must give the very list the one-thread walk gives.

#include <gtest/gtest.h>

#include <vector>

#include "space/boundaryextraction.h"
#include "space/spacepartition.h"
#include "spacetestutil.h"
#include "util/parallelwork.h"

using namespace spacetest;

namespace {

std::vector<const FaceImpl*> collectedOn(int threads, const SpaceNodePtr& tree)
{
    const ThreadLimit limit(threads);
    const FaceList faces = collectBoundaryFaces(tree);
    std::vector<const FaceImpl*> out;
    for (const Face& f : *faces)
        out.push_back(f.get());
    return out;
}

} // namespace

// A union of overlapping spheres before any rebuild: thousands of partitions,
// many of them empty, so the walk is cut into many subtrees.
TEST(BoundaryExtraction, ALargeTreeGivesTheSameListOnAllCoresAsOnOne)
{
    MergeLog log;
    log.silenceWarnings();
    SpaceNodePtr tree = sphereTree({0, 0, 0}, 1.0, 16);
    for (int i = 1; i < 3; ++i)
        tree = SpaceTree::merge(tree, sphereTree({0.45f * i, 0.2f * i, 0.1f * i}, 1.0, 16), SpaceTree::MERGE_UNION, log);
    ASSERT_GT(tree.partition()->subtreePartitions(), 2048) << tree.partition()->subtreePartitions();

    // The order of the plain pre-order walk, written out here.
    std::vector<const FaceImpl*> expected;
    forEachPartition(tree, [&](const SpacePartition& node) {
        for (const FaceList* list : {&node.partition.parallel(), &node.partition.opposite()})
            if (list->hasFaces())
                for (const Face& f : **list)
                    if (f->isValid())
                        expected.push_back(f.get());
    });
    ASSERT_GT(expected.size(), 1000u);
    EXPECT_EQ(collectedOn(1, tree), expected);
    for (const int threads : {2, 0})
        EXPECT_EQ(collectedOn(threads, tree), expected) << threads << " threads";
}
