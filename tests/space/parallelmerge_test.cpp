// Merges whose sides (and the clipping of their planes' faces) run on
// several threads: the same tree, bit for bit, for one, two and many threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "face/maximalareasplit.h"
#include "spacetestutil.h"
#include "treecompare.h"
#include "util/parallelwork.h"

using namespace spacetest;
using namespace SpaceTree;

namespace {

// A left fold, as a group merges its children.
SpaceNodePtr foldOn(int threads, int op, const std::vector<SpaceNodePtr>& trees)
{
    const ThreadLimit limit(threads);
    MergeLog log;
    log.silenceWarnings();
    SpaceNodePtr result = trees.front();
    for (std::size_t i = 1; i < trees.size(); ++i)
        result = merge(result, trees[i], op, log);
    return result;
}

void expectSameForAnyThreadCount(int op, const std::vector<SpaceNodePtr>& trees)
{
    const SpaceNodePtr one = foldOn(1, op, trees);
    ASSERT_TRUE(one.partition() != nullptr) << opName(op);
    for (const int threads : {2, 3, 16, 0})
        EXPECT_EQ(treeDifference(one, foldOn(threads, op, trees)), "") << opName(op) << ", " << threads << " threads";
}

} // namespace

// Overlapping spheres, and a slab with spheres sunk into it: after the first
// merge the result has large subtrees on both sides of its planes, so the
// sides go to threads. (A fold without a group's rebuilds fragments fast,
// hence the few solids.)
TEST(ParallelMerge, FoldsOfSpheresAreTheSameTreeForAnyThreadCount)
{
    std::vector<SpaceNodePtr> row;
    for (int i = 0; i < 3; ++i)
        row.push_back(sphereTree({0.7f * i, 0.1f * i, 0.05f * i}, 1.0, 14));
    for (const int op : {MERGE_INTERSECTION, MERGE_DIFFERENCE})
        expectSameForAnyThreadCount(op, row);
    for (const int op : {MERGE_UNION, MERGE_EXCLUSIVE})
        expectSameForAnyThreadCount(op, {row[0], row[1]});

    std::vector<SpaceNodePtr> slab{boxTree({-0.5f, -0.5f, -0.5f}, {3.5f, 3.5f, 0.9f})};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            slab.push_back(sphereTree({2.5f * i, 2.5f * j, 0.6f}, 0.8 + 0.1 * ((i + j) % 2), 12));
    expectSameForAnyThreadCount(MERGE_DIFFERENCE, slab);
}

// A box cut by a fine sphere: each of the box's faces falls into hundreds of
// pieces along the sphere, whose clipping runs beside the rest of the merge.
TEST(ParallelMerge, LongClippingsAreTheSameTreeForAnyThreadCount)
{
    const SpaceNodePtr box = boxTree({-0.71f, -0.73f, -0.77f}, {0.79f, 0.74f, 0.72f});
    const SpaceNodePtr sphere = sphereTree({0, 0, 0}, 1.0, 64);
    for (const int op : {MERGE_UNION, MERGE_INTERSECTION, MERGE_DIFFERENCE})
        expectSameForAnyThreadCount(op, {box, sphere});
    expectSameForAnyThreadCount(MERGE_DIFFERENCE, {sphere, box});
}

// Eight balls apart from one another in one tree, built over all their faces
// as a group rebuilds a sparse result, and a box through all of them: where
// a plane of the box crosses a node with large subtrees on both sides, the
// two sides are cut on two threads.
TEST(ParallelMerge, CutsOfABushyTreeAreTheSameTreeForAnyThreadCount)
{
    FaceList faces = FaceList::make();
    for (int k = 0; k < 8; ++k)
        faces.edit().appendValid(
            *collect(sphereTree({1.0f * (k & 1), 1.0f * ((k >> 1) & 1), 1.0f * (k >> 2)}, 0.4, 12)));
    MaximalAreaSplit strategy;
    const SpaceNodePtr balls = build(faces, strategy);
    const auto bushy = [](const SpacePartition& p) {
        const SpacePartition* n = p.negative.partition();
        const SpacePartition* q = p.positive.partition();
        return n != nullptr && q != nullptr &&
               std::min(n->subtreePartitions(), q->subtreePartitions()) >= 128;
    };
    ASSERT_TRUE(bushy(*balls.partition()));
    const SpaceNodePtr box = boxTree({0.2f, 0.3f, 0.25f}, {0.7f, 0.8f, 0.65f});
    for (const int op : {MERGE_INTERSECTION, MERGE_DIFFERENCE, MERGE_UNION})
        expectSameForAnyThreadCount(op, {box, balls});
}
