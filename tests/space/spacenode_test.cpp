// Space nodes: handles, shared leaves, the whole-tree operations and the
// point, segment and face queries.

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "spacetestutil.h"
#include "treecompare.h"
#include "util/parallelwork.h"

using namespace spacetest;

namespace {

Face triangle(Vec3 a, Vec3 b, Vec3 c, int faceid = 0)
{
    return Face::make(faceid, std::vector<Vertex>{Vertex(a), Vertex(b), Vertex(c)});
}

FaceList listOf(std::initializer_list<Face> faces)
{
    FaceList l = FaceList::make();
    for (const Face& f : faces)
        l.edit().add(f);
    return l;
}

// One partition on the plane z = 0 (normal +Z) with the given children.
SpaceNodePtr zNode(const SpaceNodePtr& negative, const SpaceNodePtr& positive, bool withFace = true)
{
    Partition p(Plane(0, 0, 1, 0));
    if (withFace)
        p.setParallel(listOf({triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0})}));
    return SpaceNodePtr(new SpacePartition(p, negative, positive));
}

TEST(SpaceNodeHandle, CountsOwnersAndDestroysOnce)
{
    const int before = liveCount("SpacePartition");
    {
        SpaceNodePtr a(new SpacePartition(Partition(), inLeaf(), outLeaf()));
        EXPECT_EQ(a->refcount(), 0); // adopting a fresh node counts nothing
        {
            SpaceNodePtr b = a;
            EXPECT_EQ(a->refcount(), 1);
            SpaceNodePtr c;
            c = b;
            EXPECT_EQ(a->refcount(), 2);
            c = std::move(b); // the same node twice: one owner less
            EXPECT_EQ(a->refcount(), 1);
        }
        EXPECT_EQ(a->refcount(), 0);
        EXPECT_EQ(liveCount("SpacePartition"), before + 1);
    }
    EXPECT_EQ(liveCount("SpacePartition"), before);
}

TEST(SpaceNodeHandle, ReleasesLongChainsWithoutRecursion)
{
    const int before = liveCount("SpacePartition");
    {
        SpaceNodePtr chain = inLeaf();
        for (int i = 0; i < 1000000; ++i)
            chain = SpaceNodePtr(new SpacePartition(Partition(), chain, outLeaf()));
        EXPECT_EQ(SpaceTree::height(chain), 1000000);
    }
    EXPECT_EQ(liveCount("SpacePartition"), before);
}

TEST(SharedLeaves, TwoLeavesServeEveryTree)
{
    const int leaves = liveCount("SpaceLeaf");
    EXPECT_EQ(leaves, 2);
    EXPECT_EQ(leafOfType(-1), inLeaf());
    EXPECT_EQ(leafOfType(1), outLeaf());
    EXPECT_FALSE(leafOfType(0));
    EXPECT_FALSE(leafOfType(2));
    EXPECT_EQ(sameLeaf(*inLeaf()->asLeaf()), inLeaf());
    EXPECT_EQ(oppositeLeaf(inLeaf()), outLeaf());
    EXPECT_EQ(oppositeLeaf(outLeaf()), inLeaf());
    SpaceNodePtr box = boxTree({0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(oppositeLeaf(box), box);
    SpaceNodePtr inverted = box;
    SpaceTree::invert(inverted);
    EXPECT_EQ(liveCount("SpaceLeaf"), leaves); // no operation makes a leaf
}

TEST(SpaceTreeInvert, ComplementsWithoutTouchingTheInput)
{
    SpaceNodePtr box = boxTree({0, 0, 0}, {2, 1, 1});
    SpaceNodePtr c = box;
    SpaceTree::invert(c);
    EXPECT_NE(c, box);
    const Vec3 probes[] = {{1, 0.5f, 0.5f}, {3, 0.5f, 0.5f}, {-1, -1, -1}, {1.9f, 0.9f, 0.1f}};
    for (const Vec3& p : probes)
        EXPECT_EQ(c->locatePoint(p), -box->locatePoint(p));
    EXPECT_EQ(c->locatePoint({0, 0.5f, 0.5f}), 0);
    // The faces turn inside out; the box keeps its own.
    EXPECT_NEAR(treeVolume(c), -2.0, 1e-5);
    EXPECT_NEAR(treeVolume(box), 2.0, 1e-5);
    SpaceTree::invert(c);
    for (const Vec3& p : probes)
        EXPECT_EQ(c->locatePoint(p), box->locatePoint(p));
    EXPECT_NEAR(treeVolume(c), 2.0, 1e-5);

    SpaceNodePtr leaf = inLeaf();
    SpaceTree::invert(leaf);
    EXPECT_EQ(leaf, outLeaf());
}

// A tree its holder alone sees at the top, long enough to be turned round on
// all cores, holding a subtree, a list and a face that others hold too, a
// face without corners beside good ones, and a list of nothing else.
struct PartlyHeld {
    SpaceNodePtr tree;
    SpaceNodePtr other;
    FaceList sharedList;
    Face sharedFace;
};

PartlyHeld partlyHeld()
{
    PartlyHeld r;
    r.other = sphereTree({0, 0, 0}, 1.0, 6);
    const SpaceNodePtr own = sphereTree({3, 0, 0}, 1.0, 48);
    const SpacePartition& top = *own.partition();
    r.sharedList = top.negative.partition()->partition.parallel();
    FaceList faces = FaceList::copyOf(*top.partition.parallel());
    r.sharedFace = (*faces)[0];
    faces.edit().add(Face::make(0, std::vector<Vertex>{Vertex(3, 1, 0), Vertex(3, 1, 0)}, top.plane()));
    const Plane beyond(1, 0, 0, -5);
    FaceList cornerless = FaceList::make();
    cornerless.edit().add(Face::make(0, std::vector<Vertex>{Vertex(5, 0, 0), Vertex(5, 1, 0)}, beyond));
    SpaceNodePtr below(new SpacePartition(Partition(beyond, cornerless), top.negative, outLeaf()));
    r.tree = SpaceNodePtr(new SpacePartition(Partition(top.plane(), faces), std::move(below), r.other));
    return r;
}

TEST(SpaceTreeInvert, TurnsWhatOnlyItsHolderSeesAndCopiesTheRestWithTheSameBits)
{
    PartlyHeld copied = partlyHeld();
    ASSERT_TRUE(ObjectCounts::counting());
    SpaceTree::invert(copied.tree);
    const PartlyHeld untouched = partlyHeld();
    PartlyHeld input = partlyHeld();
    ASSERT_GE(input.tree.partition()->subtreePartitions(), 2048);
    const SpaceNodePtr sharedTop = input.other;
    ObjectCounts::setCounting(false);
    SpaceTree::invert(input.tree);
    ObjectCounts::setCounting(true);

    EXPECT_EQ(treeDifference(input.tree, copied.tree), "");
    // The node whose list lost its one face counts as faceless, as its copy
    // does; the counts over the sides are those of the copy.
    const SpacePartition& root = *input.tree.partition();
    const SpacePartition& copiedRoot = *copied.tree.partition();
    for (const auto& [p, q] : {std::pair{&root, &copiedRoot},
                               std::pair{root.positive.partition(), copiedRoot.positive.partition()}}) {
        EXPECT_EQ(p->subtreeFaceless(), q->subtreeFaceless());
        EXPECT_EQ(p->subtreePartitions(), q->subtreePartitions());
        EXPECT_EQ(p->height(), q->height());
    }
    EXPECT_EQ(root.positive.partition()->subtreeFaceless(),
              untouched.tree.partition()->negative.partition()->subtreeFaceless() + 1);

    // What the other holders see is as it was.
    EXPECT_EQ(treeDifference(input.other, untouched.other), "");
    EXPECT_NE(root.negative, sharedTop);
    EXPECT_EQ(faceListDifference(input.sharedList, untouched.sharedList), "");
    EXPECT_TRUE(sameBits(input.sharedFace->plane(), untouched.sharedFace->plane()));
    EXPECT_EQ(input.sharedFace->vertices().front().position(),
              untouched.sharedFace->vertices().front().position());
    EXPECT_EQ(input.sharedFace->vertices().back().position(),
              untouched.sharedFace->vertices().back().position());
}

TEST(SpaceTreeStatistics, ConsistencyAndCounts)
{
    EXPECT_TRUE(SpaceTree::consistent(boxTree({0, 0, 0}, {1, 1, 1})));
    EXPECT_TRUE(SpaceTree::consistent(inLeaf()));
    EXPECT_FALSE(SpaceTree::consistent(zNode(outLeaf(), outLeaf())));
    EXPECT_FALSE(SpaceTree::consistent(zNode(inLeaf(), inLeaf())));
    // Deep down the positive side.
    EXPECT_FALSE(SpaceTree::consistent(zNode(inLeaf(), zNode(inLeaf(), zNode(outLeaf(), outLeaf())))));

    EXPECT_EQ(SpaceTree::countPartitions(outLeaf()), 0);
    EXPECT_EQ(SpaceTree::emptyPartitionRatio(outLeaf()), 0.0f);
    SpaceNodePtr t = zNode(zNode(inLeaf(), outLeaf(), false), zNode(inLeaf(), outLeaf(), false));
    EXPECT_EQ(SpaceTree::countPartitions(t), 3);
    EXPECT_EQ(SpaceTree::countEmptyPartitions(t), 2);
    EXPECT_FLOAT_EQ(SpaceTree::emptyPartitionRatio(t), 2.0f / 3.0f);
    EXPECT_EQ(SpaceTree::height(t), 2);
}

TEST(SpaceTreeStatistics, TheCountsTheNodesKeepAreTheWalksCounts)
{
    // The rebuild test reads the counts the nodes keep; they must be what a
    // walk over the tree counts, shared subtrees once per path, also after
    // merges, complements and transforms copy and rebuild nodes.
    const SpaceNodePtr faceless = zNode(inLeaf(), outLeaf(), false);
    SpaceNodePtr inverted = SpaceTree::merge(boxTree({0, 0, 0}, {2, 2, 2}), boxTree({1, 1, 1}, {3, 3, 3}),
                                             SpaceTree::MERGE_DIFFERENCE);
    SpaceTree::invert(inverted);
    SpaceNodePtr moved = SpaceTree::merge(boxTree({0, 0, 0}, {1, 1, 1}), boxTree({0, 1, 0}, {2, 2, 1}),
                                          SpaceTree::MERGE_UNION);
    SpaceTree::transform(moved, MatrixPair::translation(3.0f, 0.0f, -1.0f));
    const SpaceNodePtr trees[] = {
        zNode(faceless, faceless, false), zNode(zNode(faceless, outLeaf()), faceless), inverted, moved,
        SpaceTree::merge(boxTree({0, 0, 0}, {2, 2, 2}), boxTree({1, 1, 1}, {3, 3, 3}), SpaceTree::MERGE_INTERSECTION)};
    for (const SpaceNodePtr& t : trees) {
        const int all = SpaceTree::countPartitions(t);
        const int empty = SpaceTree::countEmptyPartitions(t);
        ASSERT_GT(all, 0);
        EXPECT_EQ(t.partition()->subtreePartitions(), all);
        EXPECT_EQ(t.partition()->subtreeFaceless(), empty);
        EXPECT_EQ(SpaceTree::emptyPartitionRatio(t), static_cast<float>(empty) / static_cast<float>(all));
    }
    EXPECT_EQ(SpaceTree::countPartitions(trees[0]), 3);
    EXPECT_EQ(SpaceTree::countEmptyPartitions(trees[0]), 3);
}

TEST(SpacePartitionBounds, CoversFacesAndSubtreesAndIsCached)
{
    EXPECT_TRUE(zNode(inLeaf(), outLeaf(), false)->bounds().isEmpty());
    EXPECT_TRUE(inLeaf()->bounds().isEmpty());
    SpaceNodePtr box = boxTree({-1, 2, 3}, {4, 5, 6});
    const Bounds b = box->bounds();
    EXPECT_FLOAT_EQ(b.min.x, -1);
    EXPECT_FLOAT_EQ(b.min.z, 3);
    EXPECT_FLOAT_EQ(b.max.y, 5);
    EXPECT_FLOAT_EQ(b.max.x, 4);
    // A copy of a node keeps its box; a transformed tree gets its own.
    SpacePartition copy(*box->asPartition());
    EXPECT_FLOAT_EQ(copy.bounds().max.x, 4);
    SpaceNodePtr moved = box;
    SpaceTree::transform(moved, MatrixPair::translation(10, 0, 0));
    EXPECT_FLOAT_EQ(moved->bounds().max.x, 14);
    EXPECT_FLOAT_EQ(box->bounds().max.x, 4);
}

// A tree long enough to have its nodes' boxes found on all cores: every
// node's box is its subtree's vertex box, on any number of threads. The
// chain's faces step out along x, so each node's box differs from the next.
TEST(SpacePartitionBounds, LongChainsGetTheirSubtreesBoxesOnAnyNumberOfThreads)
{
    constexpr int LEVELS = 5000;
    for (const int threads : {1, 0}) {
        SCOPED_TRACE(threads == 1 ? "one thread" : "all cores");
        const ThreadLimit limit(threads);
        SpaceNodePtr chain = inLeaf();
        for (int k = LEVELS; k-- > 0;) {
            const float x = static_cast<float>(k);
            Partition p(Plane(0, 0, 1, -x));
            p.setParallel(listOf({triangle({x, 0, x}, {x + 0.5f, 0, x}, {x, -0.25f * x - 1.0f, x})}));
            chain = SpaceNodePtr(new SpacePartition(p, chain, outLeaf()));
        }
        const Bounds top = chain->bounds();
        EXPECT_FLOAT_EQ(top.min.x, 0.0f);
        EXPECT_FLOAT_EQ(top.max.x, LEVELS - 0.5f);
        int k = 0;
        for (const SpacePartition* p = chain->asPartition(); p != nullptr; p = p->negative.partition(), ++k) {
            const Bounds box = p->bounds(); // filled by the top's call
            ASSERT_EQ(box.min.x, static_cast<float>(k)) << "node " << k;
            ASSERT_EQ(box.max.x, LEVELS - 0.5f) << "node " << k;
            ASSERT_EQ(box.min.y, -0.25f * (LEVELS - 1) - 1.0f) << "node " << k;
            ASSERT_EQ(box.max.y, 0.0f) << "node " << k;
        }
        EXPECT_EQ(k, LEVELS);
    }
}

TEST(SpacePartitionQueries, LocatePoint)
{
    SpaceNodePtr box = boxTree({0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(box->locatePoint({0.5f, 0.5f, 0.5f}), -1);
    EXPECT_EQ(box->locatePoint({1.5f, 0.5f, 0.5f}), 1);
    EXPECT_EQ(box->locatePoint({1, 0.5f, 0.5f}), 0);  // on a face
    EXPECT_EQ(box->locatePoint({1, 1, 1}), 0);        // on a corner
    EXPECT_EQ(box->locatePoint({1, 2, 0.5f}), 1);     // in a face's plane, outside the box
    EXPECT_EQ(box->locatePoint({1.000001f, 0.5f, 0.5f}), 0); // within the tolerance
}

TEST(SpacePartitionQueries, TraceSegmentFollowsTheSidesTheSegmentReaches)
{
    SpaceNodePtr t = zNode(inLeaf(), outLeaf());
    struct Case {
        Vec3 p, q;
        bool in, out;
    } cases[] = {
        {{0, 0, -1}, {0, 0, 1}, true, true},   // crossing
        {{0, 0, 1}, {0, 0, -1}, true, true},   // crossing the other way
        {{0, 0, -1}, {0, 0, -2}, true, false}, // behind
        {{0, 0, 1}, {0, 0, 2}, false, true},   // in front
        {{0, 0, 0}, {0, 0, -1}, true, false},  // from the plane backwards
        {{0, 0, -1}, {0, 0, 0}, true, false},  // backwards onto the plane
        {{0, 0, 0}, {0, 0, 1}, false, true},   // from the plane forwards: front only
        {{0, 0, 1}, {0, 0, 0}, false, true},   // forwards onto the plane: front only
        {{0, 0, 0}, {1, 0, 0}, true, true},    // in the plane
    };
    for (const Case& c : cases) {
        bool reached[2] = {false, false};
        t->traceSegment(c.p, c.q, reached);
        EXPECT_EQ(reached[0], c.in) << c.p.z << " " << c.q.z;
        EXPECT_EQ(reached[1], c.out) << c.p.z << " " << c.q.z;
    }
}

TEST(SpacePartitionQueries, TouchesSurface)
{
    SpaceNodePtr box = boxTree({0, 0, 0}, {1, 1, 1});
    EXPECT_TRUE(box->touchesSurface({0.5f, 0.5f, 0.5f}, {2, 0.5f, 0.5f}));
    EXPECT_TRUE(box->touchesSurface({1, 0.5f, 0.5f}, {2, 0.5f, 0.5f})); // starts on the surface
    EXPECT_FALSE(box->touchesSurface({0.2f, 0.2f, 0.2f}, {0.8f, 0.7f, 0.6f}));
    EXPECT_FALSE(box->touchesSurface({2, 2, 2}, {3, 2, 2}));
    // Both ends outside, the segment through the box.
    EXPECT_TRUE(box->touchesSurface({-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}));
    EXPECT_TRUE(inLeaf()->touchesSurface({0, 0, 0}, {1, 1, 1}));
    EXPECT_FALSE(outLeaf()->touchesSurface({0, 0, 0}, {1, 1, 1}));
}

TEST(SpacePartitionQueries, LocateFace)
{
    SpaceNodePtr box = boxTree({0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(box->locateFace(triangle({0.2f, 0.2f, 0.5f}, {0.8f, 0.2f, 0.5f}, {0.2f, 0.8f, 0.5f})), 4);
    EXPECT_EQ(box->locateFace(triangle({2, 2, 2}, {3, 2, 2}, {2, 3, 2})), 5);
    EXPECT_EQ(box->locateFace(triangle({0.5f, 0.5f, 0.5f}, {3, 0.5f, 0.5f}, {0.5f, 0.6f, 0.5f})), 1);
    EXPECT_EQ(box->locateFace(triangle({0.2f, 0.2f, 0}, {0.2f, 0.8f, 0}, {0.8f, 0.2f, 0})), 2);
    EXPECT_EQ(inLeaf()->locateFace(triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0})), 4);
    EXPECT_EQ(outLeaf()->locateFace(triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0})), 5);
}

TEST(SpacePartitionQueries, CollectFacesInPreOrderWithTheFilter)
{
    const Face f1 = triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1);
    const Face f2 = triangle({0, 0, -1}, {1, 0, -1}, {0, 1, -1}, 2);
    const Face f3 = triangle({0, 0, 1}, {1, 0, 1}, {0, 1, 1}, 3);
    const Face f4 = triangle({0, 0, 1}, {0, 1, 1}, {1, 0, 1}, -1);
    const auto node = [](Face parallel, Face opposite, SpaceNodePtr n, SpaceNodePtr p) {
        Partition part(parallel->plane(), listOf({parallel}), opposite ? listOf({opposite}) : FaceList());
        return SpaceNodePtr(new SpacePartition(part, n, p));
    };
    SpaceNodePtr t = node(f1, Face(), node(f2, Face(), inLeaf(), outLeaf()),
                          node(f3, f4, inLeaf(), outLeaf()));
    FaceListImpl all;
    t->collectFaces(all, anyFacePredicate());
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0], f1);
    EXPECT_EQ(all[1], f2);
    EXPECT_EQ(all[2], f3);
    EXPECT_EQ(all[3], f4);
    FaceListImpl kept;
    t->collectFaces(kept, faceIdIsNotMinusOne());
    EXPECT_EQ(kept.size(), 3u);
    FaceListImpl none;
    inLeaf()->collectFaces(none, anyFacePredicate());
    EXPECT_TRUE(none.empty());
}

TEST(SpaceNodeMerge, OldPairwiseMergeIsGone)
{
    SpaceNodePtr box = boxTree({0, 0, 0}, {1, 1, 1});
    try {
        box->mergeWith(outLeaf(), 0);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "SpacePartition::recursemerge no longer implemented; use SpaceTree::merge");
    }
    try {
        inLeaf()->recursemerge(SpaceNodePtr(), 0, inLeaf(), SpaceNodePtr());
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "other must not be null");
    }
    EXPECT_EQ(inLeaf()->mergeWith(box, 0), inLeaf());
    EXPECT_EQ(outLeaf()->mergeWith(box, 0), box);
    EXPECT_EQ(inLeaf()->mergeWith(box, 1), box);
    EXPECT_EQ(outLeaf()->mergeWith(box, 1), outLeaf());
    EXPECT_FALSE(inLeaf()->mergeWith(box, 2));
}

TEST(SpaceLeafRemoval, RemovesTheKindItIs)
{
    FaceListImpl faces;
    faces.add(triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    EXPECT_FALSE(outLeaf()->removeFaces(faces, -1));
    EXPECT_FALSE(inLeaf()->removeFaces(faces, 1));
    EXPECT_FALSE(inLeaf()->removeFaces(faces, 0));
    EXPECT_EQ(faces.size(), 1u);
    EXPECT_TRUE(inLeaf()->removeFaces(faces, -1));
    EXPECT_TRUE(faces.empty());
    EXPECT_FALSE(inLeaf()->removeFaces(faces, -1)); // nothing left to remove
    faces.add(triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    EXPECT_TRUE(outLeaf()->removeFaces(faces, 1));
    EXPECT_TRUE(faces.empty());
}

TEST(SpacePartitionRemoval, RemovesThePartsInCellsOfTheKind)
{
    SpaceNodePtr box = boxTree({0, 0, 0}, {1, 1, 1});
    // A square in z = 0.5 reaching out of the box on the +x side.
    FaceListImpl faces;
    faces.add(Face::make(0, std::vector<Vertex>{Vertex(0.5f, 0.2f, 0.5f), Vertex(2, 0.2f, 0.5f),
                                                Vertex(2, 0.8f, 0.5f), Vertex(0.5f, 0.8f, 0.5f)}));
    FaceListImpl outside(faces);
    EXPECT_TRUE(box->removeFaces(outside, -1));
    EXPECT_NEAR(totalArea(outside), 0.6, 1e-5);
    for (const Face& f : outside)
        for (const Vertex& v : f->vertices())
            EXPECT_GE(v.x, 1.0f - 1e-5f);
    FaceListImpl inside(faces);
    EXPECT_TRUE(box->removeFaces(inside, 1));
    EXPECT_NEAR(totalArea(inside), 0.3, 1e-5);
    // A face that lies wholly outside is not touched by removing inside parts.
    FaceListImpl far;
    far.add(triangle({3, 3, 3}, {4, 3, 3}, {3, 4, 3}));
    const Face original = far[0];
    EXPECT_FALSE(box->removeFaces(far, -1));
    ASSERT_EQ(far.size(), 1u);
    EXPECT_EQ(far[0], original);
}

// Also in merged trees, whose nodes hold faces facing against the node's
// plane (the L-shape's underside at y = 1 lies in the plane of the lower
// box's top).
TEST(SpacePartitionRemoval, OwnBoundaryFacesSurviveTheirTree)
{
    const SpaceNodePtr trees[] = {
        boxTree({0, 0, 0}, {1, 1, 1}),
        SpaceTree::merge(boxTree({0, 0, 0}, {1, 1, 1}), boxTree({0, 1, 0}, {2, 2, 1}), SpaceTree::MERGE_UNION),
        SpaceTree::merge(boxTree({0, 0, 0}, {2, 2, 2}), boxTree({1, 1, 1}, {3, 3, 3}),
                         SpaceTree::MERGE_DIFFERENCE),
    };
    for (const SpaceNodePtr& tree : trees) {
        const FaceList faces = collect(tree);
        for (int kind : {-1, 1}) {
            FaceListImpl copy(*faces);
            tree->removeFaces(copy, kind);
            EXPECT_NEAR(totalArea(copy), totalArea(*faces), 1e-5) << kind;
        }
    }
}

} // namespace

TEST(SpaceNodeHandle, SharedLeavesAreImmortalOtherLeavesCounted)
{
    const SpaceNodePtr in = inLeaf();
    {
        std::vector<SpaceNodePtr> holders(100, in);
        holders.push_back(outLeaf());
        EXPECT_EQ(in->refcount(), 0);
        EXPECT_TRUE(in->immortal());
        EXPECT_TRUE(outLeaf()->immortal());
    }
    EXPECT_EQ(inLeaf()->asLeaf()->type, SpaceLeaf::IN);

    const int before = liveCount("SpaceLeaf");
    {
        SpaceNodePtr own(new SpaceLeaf(SpaceLeaf::OUT));
        EXPECT_FALSE(own->immortal());
        SpaceNodePtr copy = own;
        EXPECT_EQ(own->refcount(), 1);
        EXPECT_EQ(liveCount("SpaceLeaf"), before + 1);
    }
    EXPECT_EQ(liveCount("SpaceLeaf"), before);
}
