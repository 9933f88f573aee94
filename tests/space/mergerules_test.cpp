// The rule dispatch on the children of rebuilt nodes.

#include <gtest/gtest.h>

#include "space/mergerules.h"
#include "spacetestutil.h"

using namespace spacetest;

namespace {

Face square(float z, bool up)
{
    std::vector<Vertex> v{Vertex(0, 0, z), Vertex(1, 0, z), Vertex(1, 1, z), Vertex(0, 1, z)};
    if (!up)
        std::reverse(v.begin(), v.end());
    return Face::make(0, std::move(v));
}

SpaceNodePtr node(const Plane& plane, const SpaceNodePtr& n, const SpaceNodePtr& p, Face face = Face())
{
    Partition part(plane);
    if (face) {
        FaceList l = FaceList::make();
        l.edit().add(face);
        if (face->plane() == plane)
            part.setParallel(l);
        else
            part.setOpposite(l);
    }
    return SpaceNodePtr(new SpacePartition(part, n, p));
}

const Plane Z0(0, 0, 1, 0);
const Plane Z1(0, 0, 1, -1);

class MergeRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (bool* s : {&debug::collapseTrivialChildren, &debug::useLeafRule, &debug::useCondenseRule,
                        &debug::useCrossRule, &debug::useResplitRule})
            *s = false;
    }
    SwitchGuard guard;
};

TEST(MergeRulesDefault, FirstCheckDropsEqualLeavesAndTurnsLeavesOnTheWrongSide)
{
    SwitchGuard guard;
    debug::setDebugSwitches();
    SpaceNodePtr x = boxTree({0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(applyRules(inLeaf(), 0), inLeaf());
    EXPECT_EQ(applyRules(node(Z0, inLeaf(), inLeaf()), 1), inLeaf());
    EXPECT_EQ(applyRules(node(Z0, outLeaf(), outLeaf()), 0), outLeaf());
    SpaceNodePtr keep = node(Z0, inLeaf(), outLeaf());
    EXPECT_EQ(applyRules(keep, 0), keep);
    SpaceNodePtr both = node(Z0, x, x);
    EXPECT_EQ(applyRules(both, 0), both);

    // A leaf on the side where the plane's solid cannot be: the node turns
    // round and every cell keeps its kind, also where the other child (a box
    // reaching across the plane) would classify the leaf's half wrongly.
    SpaceNodePtr across = boxTree({-1, -1, -1}, {1, 1, 1});
    struct Case {
        const char* name;
        SpaceNodePtr node;
    } cases[] = {
        {"outside behind", node(Z0, outLeaf(), across, square(0, false))},
        {"inside in front", node(Z0, across, inLeaf(), square(0, true))},
        {"outside behind, inside in front", node(Z0, outLeaf(), inLeaf(), square(0, false))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SpaceNodePtr r = applyRules(c.node, 0);
        const SpacePartition* t = r.partition();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->plane(), Z0.opposite());
        EXPECT_TRUE(SpaceTree::consistent(r));
        EXPECT_NEAR(totalArea(*collect(r)), totalArea(*collect(c.node)), 1e-6);
        for (const Vec3& p : gridPoints(Bounds({-1.5f, -1.5f, -1.5f}, {1.5f, 1.5f, 1.5f}), 7)) {
            if (std::fabs(p.z) < 0.01f)
                continue; // on the node's plane
            const SpacePartition* n = c.node.partition();
            const SpaceNodePtr& side = p.z < 0 ? n->negative : n->positive;
            EXPECT_EQ(r->locatePoint(p), side->locatePoint(p)) << p.x << " " << p.y << " " << p.z;
        }
    }

    SpaceSplit s{Partition(Z0), node(Z0, inLeaf(), inLeaf()), node(Z0, x, outLeaf())};
    const SpaceNodePtr kept = s.positive;
    applyRulesToChildren(s);
    EXPECT_EQ(s.negative, inLeaf());
    EXPECT_EQ(s.positive, kept);
}

TEST_F(MergeRules, LeafRule)
{
    debug::useLeafRule = true;
    EXPECT_EQ(applyRules(node(Z0, inLeaf(), inLeaf(), square(0, true)), 0), inLeaf());
    SpaceNodePtr mixed = node(Z0, inLeaf(), outLeaf());
    EXPECT_EQ(applyRules(mixed, 0), mixed);
}

TEST_F(MergeRules, CondenseRuleOnFacelessNodes)
{
    debug::useCondenseRule = true;
    SpaceNodePtr x = boxTree({0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(applyRules(node(Z0, outLeaf(), inLeaf()), 0), inLeaf());
    EXPECT_EQ(applyRules(node(Z0, inLeaf(), outLeaf()), 1), outLeaf());
    EXPECT_EQ(applyRules(node(Z0, x, outLeaf()), 1), x);
    EXPECT_EQ(applyRules(node(Z0, inLeaf(), x), 0), x);
    SpaceNodePtr withFace = node(Z0, outLeaf(), inLeaf(), square(0, true));
    EXPECT_EQ(applyRules(withFace, 0), withFace);
}

TEST_F(MergeRules, CrossRuleFoldsStackedNodesOnOnePlane)
{
    debug::useCrossRule = true;
    SpaceNodePtr x = boxTree({0, 0, 0}, {1, 1, 1});
    // Faceless N with positive P and negative Q on the same plane z = 1.
    SpaceNodePtr p = node(Z1, inLeaf(), outLeaf(), square(1, true));
    SpaceNodePtr q = node(Z1, inLeaf(), outLeaf(), square(1, true));
    SpaceNodePtr folded = applyRules(node(Z0, q, p), 0);
    const SpacePartition* f = folded.partition();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->plane() == Z1);
    EXPECT_EQ(f->partition.parallel()->size(), 2u); // P's faces and Q's
    EXPECT_EQ(f->negative, inLeaf());
    EXPECT_EQ(f->positive, outLeaf());

    // Q on the opposite plane: its faces join the other list and its
    // children count the other way round: X = Q's positive, Y = the
    // opposite of Q's negative (inLeaf), so case B applies.
    SpaceNodePtr qo = node(Z1.opposite(), outLeaf(), x, square(1, false));
    SpaceNodePtr folded2 = applyRules(node(Z0, qo, p), 0);
    const SpacePartition* f2 = folded2.partition();
    ASSERT_NE(f2, nullptr);
    EXPECT_TRUE(f2->plane() == Z1);
    EXPECT_EQ(f2->partition.parallel()->size(), 1u);
    EXPECT_EQ(f2->partition.opposite()->size(), 1u);
    EXPECT_EQ(f2->negative, x);
    EXPECT_EQ(f2->positive, outLeaf());

    // Not with faces on N, not on planes apart by more than the tolerance.
    SpaceNodePtr faced = node(Z0, q, p, square(0, true));
    EXPECT_EQ(applyRules(faced, 0), faced);
    SpaceNodePtr apart = node(Z0, node(Plane(0, 0, 1, -1.001f), inLeaf(), outLeaf()), p);
    EXPECT_EQ(applyRules(apart, 0), apart);
}

TEST_F(MergeRules, ResplitRuleNeedsFacesOnTheNode)
{
    debug::useResplitRule = true;
    SpaceNodePtr p = node(Z1, inLeaf(), outLeaf(), square(1, true));
    SpaceNodePtr q = node(Z1, inLeaf(), outLeaf(), square(1, true));
    // N's face at z = 0 lies behind P's plane z = 1.
    SpaceNodePtr n = node(Z0, q, p, square(0, true));
    SpaceNodePtr r = applyRules(n, 0);
    const SpacePartition* f = r.partition();
    ASSERT_NE(f, nullptr);
    EXPECT_NE(r, n);
    EXPECT_TRUE(f->plane() == Z1);
    EXPECT_EQ(f->partition.parallel()->size(), 2u); // N's own face is not carried over
    EXPECT_EQ(f->negative, inLeaf());
    EXPECT_EQ(f->positive, outLeaf());
    SpaceNodePtr faceless = node(Z0, q, p);
    EXPECT_EQ(applyRules(faceless, 0), faceless);
}

TEST_F(MergeRules, TracePrintsEachRuleThatApplies)
{
    debug::useLeafRule = debug::useCondenseRule = debug::useCrossRule = true;
    debug::traceRules = true;
    SpaceNodePtr p = node(Z1, inLeaf(), outLeaf(), square(1, true));
    SpaceNodePtr q = node(Z1, inLeaf(), outLeaf(), square(1, true));
    ::testing::internal::CaptureStdout();
    applyRules(node(Z0, inLeaf(), inLeaf(), square(0, true)), 0);
    applyRules(node(Z0, outLeaf(), inLeaf()), 1);
    applyRules(node(Z0, q, p), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "applying leaf rule\r\napplying condense rule\r\napplying cross rule\r\n");
}

} // namespace
