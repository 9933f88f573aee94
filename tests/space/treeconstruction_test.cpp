// Building trees from face lists, and carrying them through transforms.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <utility>

#include "face/convexmeshsplit.h"
#include "face/maximalareasplit.h"
#include "spacetestutil.h"
#include "treecompare.h"

using namespace spacetest;

namespace {

Face triangle(Vec3 a, Vec3 b, Vec3 c)
{
    return Face::make(0, std::vector<Vertex>{Vertex(a), Vertex(b), Vertex(c)});
}

// Takes the first face's plane and notes the depths it is asked at.
class FirstFaceSplit : public ISplitStrategy {
public:
    Plane getSplitter(const FaceListImpl& faces, int depth) override
    {
        depths.push_back(depth);
        return faces.plane();
    }
    std::vector<int> depths;
};

class FixedSplit : public ISplitStrategy {
public:
    explicit FixedSplit(Plane p) : plane(p) {}
    Plane getSplitter(const FaceListImpl&, int) override { return plane; }
    Plane plane;
};

// The planes down the negative side of a tree, root first.
std::vector<Plane> negativeChain(const SpaceNodePtr& t)
{
    std::vector<Plane> planes;
    for (const SpacePartition* p = t.partition(); p != nullptr; p = p->negative.partition())
        planes.push_back(p->plane());
    return planes;
}

TEST(TreeConstruction, NothingValidGivesOutLeaf)
{
    ConvexMeshSplit strategy;
    EXPECT_EQ(SpaceTree::build(FaceList(), strategy), outLeaf());
    EXPECT_EQ(SpaceTree::build(FaceList::make(), strategy), outLeaf());
    FaceListImpl degenerate;
    degenerate.add(Face::make(0, std::vector<Vertex>{Vertex(0, 0, 0), Vertex(1, 0, 0)}));
    EXPECT_EQ(SpaceTree::construct(degenerate, strategy, 0), outLeaf());
    EXPECT_EQ(SpaceTree::buildConvex(degenerate), outLeaf());
    EXPECT_EQ(SpaceTree::buildReconstructed(FaceList()), outLeaf());
}

TEST(TreeConstruction, SingleTriangle)
{
    FaceListImpl faces;
    const Face t = triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    faces.add(t);
    SpaceNodePtr tree = SpaceTree::buildConvex(faces);
    const SpacePartition* p = tree.partition();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->negative, inLeaf());
    EXPECT_EQ(p->positive, outLeaf());
    ASSERT_EQ(p->partition.parallel()->size(), 1u);
    EXPECT_EQ((*p->partition.parallel())[0], t);
    EXPECT_FALSE(p->partition.opposite().hasFaces());
    EXPECT_TRUE(p->partition.storedPlane() == t->plane());
}

TEST(TreeConstruction, BoxIsAChainDownTheNegativeSide)
{
    SpaceNodePtr box = boxTree({0, 0, 0}, {1, 2, 3});
    int depth = 0;
    const SpacePartition* last = nullptr;
    for (const SpacePartition* p = box.partition(); p != nullptr; p = p->negative.partition()) {
        EXPECT_EQ(p->positive, outLeaf());
        EXPECT_EQ(p->partition.parallel()->size(), 1u);
        last = p;
        ++depth;
    }
    EXPECT_EQ(depth, 6);
    EXPECT_EQ(last->negative, inLeaf());
    EXPECT_TRUE(SpaceTree::consistent(box));
    EXPECT_NEAR(treeVolume(box), 6.0, 1e-5);
    // The first split direction is -X: the first face parallel to it is -Y.
    EXPECT_TRUE(negativeChain(box)[0] == Plane(0, -1, 0, 0));
}

TEST(TreeConstruction, CoincidentOppositeFacesShareANode)
{
    FaceListImpl faces;
    const Face up = triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const Face down = triangle({0, 0, 0}, {0, 1, 0}, {1, 0, 0});
    faces.add(up);
    faces.add(down);
    SpaceNodePtr tree = SpaceTree::buildConvex(faces);
    const SpacePartition* p = tree.partition();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(SpaceTree::countPartitions(tree), 1);
    EXPECT_EQ((*p->partition.parallel())[0], up);
    EXPECT_EQ((*p->partition.opposite())[0], down);
}

TEST(TreeConstruction, StrategySeesNodesInPreOrderNegativeFirst)
{
    // Two boxes side by side: the first split separates them.
    FaceList left = boxFaces(Bounds({0, 0, 0}, {1, 1, 1}), 0);
    FaceList right = boxFaces(Bounds({2, 0, 0}, {3, 1, 1}), 0);
    FaceListImpl faces;
    faces.appendValid(*left);
    faces.appendValid(*right);
    FirstFaceSplit strategy;
    SpaceNodePtr t = SpaceTree::construct(faces, strategy, 0);
    EXPECT_EQ(SpaceTree::countPartitions(t), static_cast<int>(strategy.depths.size()));
    ASSERT_FALSE(strategy.depths.empty());
    EXPECT_EQ(strategy.depths[0], 0);
    for (std::size_t i = 1; i < strategy.depths.size(); ++i)
        EXPECT_LE(strategy.depths[i], strategy.depths[i - 1] + 1);
    EXPECT_EQ(t->locatePoint({0.5f, 0.5f, 0.5f}), -1);
    EXPECT_EQ(t->locatePoint({2.5f, 0.5f, 0.5f}), -1);
    EXPECT_EQ(t->locatePoint({1.5f, 0.5f, 0.5f}), 1);
    EXPECT_NEAR(treeVolume(t), 2.0, 1e-5);
}

TEST(TreeConstruction, PlaneWithoutItsOwnFaceFails)
{
    FaceListImpl faces;
    faces.add(triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    FixedSplit strategy(Plane(0, 0, 1, -5));
    const int before = liveCount("SpacePartition");
    try {
        SpaceTree::construct(faces, strategy, 0);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "SpaceTree::construct() : !s->valid()");
    }
    EXPECT_EQ(liveCount("SpacePartition"), before);
}

TEST(TreeConstruction, ReconstructionChoosesTheStrategyByAreas)
{
    // Equal areas: built as the convex mesh strategy builds it.
    FaceList cube = boxFaces(Bounds({0, 0, 0}, {1, 1, 1}), 0);
    EXPECT_EQ(negativeChain(SpaceTree::buildReconstructed(cube)), negativeChain(SpaceTree::buildConvex(cube)));
    // Different areas: the largest face's plane first.
    FaceList slab = boxFaces(Bounds({0, 0, 0}, {4, 1, 2}), 0);
    MaximalAreaSplit largest;
    SpaceNodePtr expected = SpaceTree::build(slab, largest);
    SpaceNodePtr rebuilt = SpaceTree::buildReconstructed(slab);
    EXPECT_EQ(negativeChain(rebuilt), negativeChain(expected));
    EXPECT_TRUE(negativeChain(rebuilt)[0] == Plane(0, -1, 0, 0));
    EXPECT_NEAR(treeVolume(rebuilt), 8.0, 1e-5);
}

// Faces inside a solid shrunk to segments (a split's piece whose crossing
// snapped onto the corner beside it): corners a, b, a, with the plane of the
// face they were cut from.
FaceListImpl collapsedFacesInside()
{
    FaceListImpl faces;
    const Vertex a(0.2f, 0.35f, 0.3f), b(0.7f, 0.4f, 0.3f);
    faces.add(Face::make(0, std::vector<Vertex>{a, b, a}, Plane(0, 0, 1, -0.3f)));
    const Vertex c(0.5f, 0.6f, 0.55f), d(0.5f, 0.2f, 0.75f);
    faces.add(Face::make(0, std::vector<Vertex>{c, c, d, d}, Plane(-1, 0, 0, 0.5f)));
    return faces;
}

TEST(TreeConstruction, FacesShrunkToSegmentsBoundNoCell)
{
    // A cell that ends up holding only such faces lies wholly on its side of
    // the plane above it. Split by one of their planes, the part in front
    // of it was called outside: inside the solid, behind a face of no area.
    FaceListImpl sphere;
    sphereFaces(0, sphere, 0.5, 24, 24, true);
    sphere.transform(MatrixPair::translation(Vec3(0.5f, 0.5f, 0.5f)));
    const struct {
        const char* name;
        FaceListImpl solid;
    } solids[] = {
        {"cube", FaceListImpl(*boxFaces(Bounds({0, 0, 0}, {1, 1, 1}), 0))},
        {"sphere", sphere},
    };
    const struct {
        const char* name;
        std::function<SpaceNodePtr(const FaceListImpl&)> build;
    } builds[] = {
        {"rebuilt", [](const FaceListImpl& f) { return SpaceTree::buildReconstructed(FaceList::copyOf(f)); }},
        {"convex", [](const FaceListImpl& f) { return SpaceTree::buildConvex(f); }},
        {"convex by scan",
         [](const FaceListImpl& f) {
             ConvexMeshSplit strategy;
             return SpaceTree::constructByScan(f, strategy, 0);
         }},
    };
    for (const auto& solid : solids) {
        FaceListImpl withCollapsed(solid.solid);
        withCollapsed.appendValid(collapsedFacesInside());
        for (const auto& b : builds) {
            const SpaceNodePtr expected = b.build(solid.solid);
            const SpaceNodePtr tree = b.build(withCollapsed);
            int inside = 0;
            for (const Vec3& p : gridPoints(Bounds({-0.2f, -0.2f, -0.2f}, {1.2f, 1.2f, 1.2f}), 12)) {
                const int where = expected->locatePoint(p);
                inside += where < 0 ? 1 : 0;
                EXPECT_EQ(tree->locatePoint(p), where)
                    << solid.name << " " << b.name << " at " << p.x << " " << p.y << " " << p.z;
            }
            EXPECT_GT(inside, 100) << solid.name << " " << b.name;
        }
    }
}

TEST(TreeTransform, CopiesTheTreeAndLeavesOtherHoldersAlone)
{
    SpaceNodePtr box = boxTree({0, 0, 0}, {1, 1, 1});
    SpaceNodePtr moved = box;
    MatrixPair m = MatrixPair::scale(2, 1, 1);
    m.compose(MatrixPair::translation(5, 0, 0));
    SpaceTree::transform(moved, m);
    EXPECT_EQ(moved->locatePoint({6.5f, 0.5f, 0.5f}), -1);
    EXPECT_EQ(moved->locatePoint({0.5f, 0.5f, 0.5f}), 1);
    EXPECT_NEAR(treeVolume(moved), 2.0, 1e-5);
    EXPECT_EQ(box->locatePoint({0.5f, 0.5f, 0.5f}), -1);
    EXPECT_NEAR(treeVolume(box), 1.0, 1e-6);
    // Every node and list is new; no face of the original is changed.
    for (const SpacePartition *p = box.partition(), *q = moved.partition(); p && q;
         p = p->negative.partition(), q = q->negative.partition()) {
        EXPECT_NE(p, q);
        EXPECT_NE(p->partition.parallel(), q->partition.parallel());
        EXPECT_TRUE(std::fabs(q->plane().a * q->plane().a + q->plane().b * q->plane().b +
                              q->plane().c * q->plane().c - 1.0f) < 1e-5f);
    }

    SpaceNodePtr same = box;
    SpaceTree::transform(same, MatrixPair::identity());
    EXPECT_EQ(negativeChain(same), negativeChain(box));
    EXPECT_EQ(SpaceTree::countPartitions(same), 6);

    SpaceNodePtr leaf = inLeaf();
    SpaceTree::transform(leaf, m);
    EXPECT_EQ(leaf, inLeaf());
}

// A tree its holder alone sees at the top, holding a subtree, a list and a
// face that another tree holds too, and a node whose only face has no corners.
struct PartlyShared {
    SpaceNodePtr tree;
    SpaceNodePtr other;
    Face sharedFace;
};

PartlyShared partlyShared()
{
    PartlyShared r;
    // A sphere's poles have coordinates of -0, which even the identity turns into +0.
    r.other = sphereTree({0, 0, 0}, 1.0, 6);
    SpaceNodePtr own = sphereTree({3, 0, 0}, 1.0, 5);
    const SpacePartition& top = *own.partition();
    FaceList faces = FaceList::copyOf(*top.partition.parallel());
    r.sharedFace = (*faces)[0];
    // An invalid face leaves the list, as a copy of the list drops it.
    faces.edit().add(Face::make(0, std::vector<Vertex>{Vertex(3, 1, 0), Vertex(3, 1, 0)}, top.plane()));
    Partition mixed(top.plane(), faces, top.partition.opposite());
    const Plane beyond(1, 0, 0, -5);
    FaceList cornerless = FaceList::make();
    cornerless.edit().add(Face::make(0, std::vector<Vertex>{Vertex(5, 0, 0), Vertex(5, 1, 0)}, beyond));
    SpaceNodePtr lone(new SpacePartition(Partition(beyond, cornerless), inLeaf(), top.positive));
    r.tree = SpaceNodePtr(new SpacePartition(mixed, r.other, std::move(lone)));
    return r;
}

TEST(TreeTransform, ChangesWhatOnlyItsHolderSeesAndCopiesTheRestWithTheSameBits)
{
    MatrixPair scaled = MatrixPair::scale(2, 1, 1);
    scaled.compose(MatrixPair::translation(0.5f, -1.25f, 0));
    for (const MatrixPair& m : {MatrixPair::identity(), scaled, MatrixPair::scale(-1, 1, 1)}) {
        PartlyShared copied = partlyShared();
        ASSERT_TRUE(ObjectCounts::counting());
        SpaceTree::transform(copied.tree, m);
        const PartlyShared untouched = partlyShared();
        PartlyShared input = partlyShared();
        const SpaceNodePtr sharedTop = input.other;
        ObjectCounts::setCounting(false);
        SpaceTree::transform(input.tree, m);
        ObjectCounts::setCounting(true);
        EXPECT_EQ(treeDifference(input.tree, copied.tree), "");
        // The node whose list lost its one face counts as faceless, as its
        // copy does; the counts over the sides are those of the copy.
        for (const auto& [p, q] : {std::pair{input.tree.partition(), copied.tree.partition()},
                                   std::pair{input.tree.partition()->positive.partition(),
                                             copied.tree.partition()->positive.partition()}}) {
            EXPECT_EQ(p->subtreeFaceless(), q->subtreeFaceless());
            EXPECT_EQ(p->subtreePartitions(), q->subtreePartitions());
        }
        EXPECT_EQ(input.tree.partition()->positive.partition()->subtreeFaceless(), 1);
        // What the other holders see is as it was.
        EXPECT_EQ(treeDifference(input.other, untouched.other), "");
        EXPECT_NE(input.tree.partition()->negative, sharedTop);
        ASSERT_EQ(input.sharedFace->vertices().size(), untouched.sharedFace->vertices().size());
        for (std::size_t k = 0; k < untouched.sharedFace->vertices().size(); ++k)
            EXPECT_EQ(input.sharedFace->vertices()[k].position(),
                      untouched.sharedFace->vertices()[k].position());
    }
}

TEST(TreeConstruction, ConvexBuildWithoutCountsGivesTheSameTree)
{
    // Long lists go straight to the chain build when no counts are kept.
    FaceListImpl round;
    sphereFaces(0, round, 1.0, 48, 40, true);
    FaceListImpl flat;
    sphereFaces(0, flat, 2.0, 96, 6, true);
    for (const FaceListImpl* faces : {&round, &flat}) {
        ASSERT_GE(faces->size(), 512u);
        const SpaceNodePtr counted = SpaceTree::buildConvex(*faces);
        ObjectCounts::setCounting(false);
        const SpaceNodePtr uncounted = SpaceTree::buildConvex(*faces);
        ObjectCounts::setCounting(true);
        EXPECT_EQ(treeDifference(uncounted, counted), "");
    }
}

TEST(TreeTransform, MirroringKeepsTheSolidConsistent)
{
    SpaceNodePtr box = boxTree({1, 0, 0}, {2, 1, 1});
    SpaceTree::transform(box, MatrixPair::scale(-1, 1, 1));
    EXPECT_EQ(box->locatePoint({-1.5f, 0.5f, 0.5f}), -1);
    EXPECT_EQ(box->locatePoint({1.5f, 0.5f, 0.5f}), 1);
}

} // namespace
