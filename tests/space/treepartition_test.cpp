// Cutting a tree by a plane.

#include <gtest/gtest.h>

#include <stdexcept>

#include "space/treepartition.h"
#include "spacetestutil.h"

using namespace spacetest;

namespace {

FaceList squareIn(const Plane& plane, float x0, float x1)
{
    // A square in the plane x = const or z = const, built from points.
    std::vector<Vertex> v;
    if (plane.a != 0) {
        const float x = -plane.d / plane.a;
        v = {Vertex(x, x0, x0), Vertex(x, x1, x0), Vertex(x, x1, x1), Vertex(x, x0, x1)};
        if (plane.a < 0)
            std::reverse(v.begin(), v.end());
    }
    FaceList l = FaceList::make();
    l.edit().add(Face::make(0, std::move(v)));
    return l;
}

TEST(TreePartition, CuttingALeafGivesTheLeafOnBothSides)
{
    Partition by(Plane(1, 0, 0, 0));
    for (const SpaceNodePtr& leaf : {inLeaf(), outLeaf()}) {
        SpaceSplit s = leaf->splitTree(by);
        EXPECT_EQ(s.negative, leaf);
        EXPECT_EQ(s.positive, leaf);
        EXPECT_FALSE(s.partition.parallel().hasFaces()); // no support square on a leaf
    }
}

TEST(TreePartition, RecordInTheRootPlaneCollectsTheRootFace)
{
    SpaceNodePtr box = boxTree({0, 0, 0}, {1, 1, 1});
    const SpacePartition& root = *box.partition(); // the -Y face, plane (0, -1, 0, 0)
    Partition record(root.plane(), FaceList::copyOf(*root.partition.parallel()));
    SpaceSplit s = box->splitTree(record);
    ASSERT_TRUE(s.partition.parallel().hasFaces());
    ASSERT_EQ(s.partition.parallel()->size(), 2u);
    EXPECT_EQ((*s.partition.parallel())[0]->faceid(), FACEID_SPLITTER);
    EXPECT_EQ((*s.partition.parallel())[1]->faceid(), FACEID_SPLIT_TREE);
    EXPECT_FALSE(s.partition.opposite().hasFaces());
    EXPECT_EQ(s.negative, root.negative);
    EXPECT_EQ(s.positive, root.positive);
    // The tree's own face keeps its tag.
    EXPECT_EQ((*root.partition.parallel())[0]->faceid(), 0);

    Partition reversedRecord(root.plane().opposite());
    SpaceSplit o = box->splitTree(reversedRecord);
    EXPECT_FALSE(o.partition.parallel().hasFaces()); // only the support square was there
    ASSERT_TRUE(o.partition.opposite().hasFaces());
    ASSERT_EQ(o.partition.opposite()->size(), 1u);
    EXPECT_EQ((*o.partition.opposite())[0]->faceid(), FACEID_SPLIT_TREE);
    EXPECT_EQ(o.negative, outLeaf());
    EXPECT_EQ(o.positive, root.negative);
}

TEST(TreePartition, SupportSquareCorners)
{
    Partition s = withSupport(Partition(Plane(1, 0, 0, -5000)), SUPPORT_BOX_HALF_SIZE);
    ASSERT_TRUE(s.parallel().hasFaces());
    const FaceImpl& f = *(*s.parallel())[0];
    EXPECT_EQ(f.faceid(), FACEID_SUPPORT);
    const Vec3 expected[] = {{5000, 1000, -1000}, {5000, 1000, 1000}, {5000, -1000, 1000}, {5000, -1000, -1000}};
    ASSERT_EQ(f.vertexCount(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(f.vertex(i).x, expected[i].x, 1e-2);
        EXPECT_NEAR(f.vertex(i).y, expected[i].y, 1e-2);
        EXPECT_NEAR(f.vertex(i).z, expected[i].z, 1e-2);
    }
    EXPECT_TRUE(f.plane() == Plane(1, 0, 0, -5000));

    // A diagonal normal takes the first of the tied sides, x = -1000.
    const float h = static_cast<float>(std::sqrt(0.5));
    Partition d = withSupport(Partition(Plane(h, h, 0, 0)), SUPPORT_BOX_HALF_SIZE);
    const FaceImpl& g = *(*d.parallel())[0];
    for (const Vertex& v : g.vertices())
        EXPECT_NEAR(std::fabs(v.y), 1000, 1e-2); // corners on the edge lines across X
    EXPECT_NEAR(std::fabs(g.vertex(0).z), 1000, 1e-2);

    // Existing faces come first, and a larger square when asked.
    Partition big = withSupport(Partition(Plane(1, 0, 0, 0), squareIn(Plane(1, 0, 0, 0), 0, 1)), 5000);
    ASSERT_EQ(big.parallel()->size(), 2u);
    EXPECT_EQ((*big.parallel())[0]->faceid(), 0);
    EXPECT_NEAR((*big.parallel())[1]->bounds().max.y, 5000, 1e-1);
    EXPECT_NEAR((*big.parallel())[1]->bounds().min.z, -5000, 1e-1);
}

TEST(TreePartition, DegeneratePlaneHasNoSupportSquare)
{
    try {
        withSupport(Partition(Plane(0, 0, 0, 1)), SUPPORT_BOX_HALF_SIZE);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "unable to create support plane.");
    }
}

TEST(TreePartition, PiecesClassifyTheirHalvesAsTheTreeDoes)
{
    const int faces0 = liveCount("FaceImpl");
    {
        const Plane slanted(0.6f, 0.0f, 0.8f, -0.1f);
        SpaceNodePtr sphere = sphereTree({0, 0, 0}, 1.0, 12);
        SpaceNodePtr box = boxTree({-0.3f, -0.3f, -0.3f}, {0.4f, 0.5f, 0.6f});
        // Two stacked boxes merged: the node in y = 0 keeps only the upper
        // box's underside, turned against the node's plane, and lies wholly
        // behind the cut.
        SpaceNodePtr stacked = SpaceTree::merge(boxTree({-0.8f, -0.8f, -0.8f}, {0.8f, 0.0f, 0.2f}),
                                                boxTree({-0.8f, 0.0f, -0.8f}, {0.8f, 0.8f, 0.8f}),
                                                SpaceTree::MERGE_UNION);
        const struct {
            const SpaceNodePtr* tree;
            Plane cut;
        } cases[] = {{&sphere, slanted}, {&box, slanted}, {&stacked, slanted}, {&stacked, Plane(0, 1, 0, -0.5f)}};
        for (const auto& c : cases) {
            const SpaceNodePtr* tree = c.tree;
            const Plane& cut = c.cut;
            SpaceSplit s = (*tree)->splitTree(Partition(cut));
            EXPECT_FALSE(s.partition.parallel().hasFaces()); // the support square is gone again
            int checked = 0;
            for (const Vec3& p : gridPoints(Bounds({-1.2f, -1.2f, -1.2f}, {1.2f, 1.2f, 1.2f}), 12)) {
                const double d = cut.distance(p);
                if (std::fabs(d) < 0.02 || !awayFromSurfaces({tree}, p, 0.01f))
                    continue;
                const SpaceNodePtr& piece = d < 0 ? s.negative : s.positive;
                EXPECT_EQ(piece->locatePoint(p), (*tree)->locatePoint(p));
                ++checked;
            }
            EXPECT_GT(checked, 1000);
            // The faces are cut, not lost or doubled.
            EXPECT_NEAR(totalArea(*collect(s.negative)) + totalArea(*collect(s.positive)),
                        totalArea(*collect(*tree)), 1e-4);
        }
    }
    EXPECT_EQ(liveCount("FaceImpl"), faces0);
}

} // namespace
