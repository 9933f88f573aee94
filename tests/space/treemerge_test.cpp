// The merge's leaf table, errors, counters, warnings and switches.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "space/treepartition.h"
#include "spacetestutil.h"
#include "support/errormessage.h"

using namespace spacetest;
using namespace SpaceTree;

namespace {

// One step of the recursion, as the top of a merge of a and b by op.
SpaceNodePtr mergeStep(const SpaceNodePtr& a, const SpaceNodePtr& b, int op)
{
    MergeLog log;
    MergeRun run(a, b, op, log);
    return mergeNodes(a, b, run);
}

TEST(MergeLeafTable, LeavesDecideWithoutBuilding)
{
    SpaceNodePtr x = boxTree({0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(merge(outLeaf(), x, MERGE_UNION), x);
    EXPECT_EQ(merge(inLeaf(), x, MERGE_UNION), inLeaf());
    EXPECT_EQ(merge(x, inLeaf(), MERGE_UNION), inLeaf());
    EXPECT_EQ(merge(x, outLeaf(), MERGE_UNION), x);
    EXPECT_EQ(merge(inLeaf(), x, MERGE_INTERSECTION), x);
    EXPECT_EQ(merge(outLeaf(), x, MERGE_INTERSECTION), outLeaf());
    EXPECT_EQ(merge(x, inLeaf(), MERGE_INTERSECTION), x);
    EXPECT_EQ(merge(x, outLeaf(), MERGE_INTERSECTION), outLeaf());
    EXPECT_EQ(merge(inLeaf(), outLeaf(), MERGE_INTERSECTION), outLeaf());
    EXPECT_EQ(merge(x, inLeaf(), MERGE_DIFFERENCE), outLeaf());
    EXPECT_EQ(merge(x, outLeaf(), MERGE_DIFFERENCE), x);
    EXPECT_EQ(merge(outLeaf(), x, MERGE_DIFFERENCE), outLeaf());
    SpaceNodePtr c = merge(inLeaf(), x, MERGE_DIFFERENCE);
    EXPECT_EQ(c->locatePoint({0.5f, 0.5f, 0.5f}), 1);
    EXPECT_EQ(c->locatePoint({2, 2, 2}), -1);
    EXPECT_EQ(x->locatePoint({0.5f, 0.5f, 0.5f}), -1); // x itself unchanged
    EXPECT_EQ(mergeStep(x, outLeaf(), MERGE_EXCLUSIVE), x);
    EXPECT_EQ(mergeStep(x, inLeaf(), MERGE_EXCLUSIVE)->locatePoint({2, 2, 2}), -1);
    EXPECT_EQ(mergeStep(outLeaf(), x, MERGE_EXCLUSIVE), x);
}

TEST(MergeErrors, BadOperationsAndMissingTrees)
{
    SpaceNodePtr x = boxTree({0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(errorMessage([&] { merge(x, x, 4); }), "SpaceTree::merge() unknown option");
    EXPECT_EQ(errorMessage([&] { merge(x, x, -1); }), "SpaceTree::merge() unknown option");
    EXPECT_EQ(errorMessage([&] { merge(x, SpaceNodePtr(), MERGE_UNION); }), "neither tree can be null");
    EXPECT_EQ(errorMessage([&] { merge(SpaceNodePtr(), x, MERGE_UNION); }), "neither tree can be null");
    EXPECT_EQ(errorMessage([&] { mergeStep(inLeaf(), x, 7); }), "what??");
    EXPECT_EQ(errorMessage([&] { mergeStep(x, outLeaf(), 7); }), "what??");
}

TEST(MergeCounters, StepsRestartSplitsAccumulate)
{
    SpaceNodePtr a = boxTree({0, 0, 0}, {2, 2, 2});
    SpaceNodePtr b = boxTree({1, 1, 1}, {3, 3, 3});
    MergeLog log(5, 40);
    MergeRun first(a, b, MERGE_UNION, log);
    EXPECT_EQ(first.number(), 5);
    mergeTopLevel(first);
    const int steps = first.steps();
    const int splitsOne = log.splits() - 40;
    EXPECT_GT(steps, 0);
    EXPECT_GT(splitsOne, 0);
    MergeRun second(a, b, MERGE_UNION, log);
    EXPECT_EQ(second.number(), 6);
    mergeTopLevel(second);
    EXPECT_EQ(second.steps(), steps);
    EXPECT_EQ(log.splits() - 40, 2 * splitsOne);
    EXPECT_EQ(log.merges(), 7);
    MergeRun leaf(outLeaf(), b, MERGE_UNION, log);
    mergeTopLevel(leaf);
    EXPECT_EQ(leaf.steps(), 1);
    EXPECT_EQ(log.merges(), 8);

    // The other log and the standard one saw none of it.
    const int standardMerges = MergeLog::standard().merges();
    merge(a, b, MERGE_EXCLUSIVE, log); // three top-level merges
    EXPECT_EQ(log.merges(), 11);
    EXPECT_EQ(MergeLog::standard().merges(), standardMerges);
    merge(a, b, MERGE_UNION);
    EXPECT_EQ(MergeLog::standard().merges(), standardMerges + 1);
    EXPECT_EQ(log.merges(), 11);

    // A merge that fails does not count.
    EXPECT_THROW(merge(a, SpaceNodePtr(), MERGE_UNION, log), std::runtime_error);
    EXPECT_EQ(log.merges(), 11);
}

// b under a, offset: on the plane y = 0 (a's first node) the union keeps the
// part of a's bottom that b does not cover (facing -Y) and the part of b's
// top that a does not cover (facing +Y), so that node carries faces both ways.
TEST(MergeWarnings, ThinPlaneOncePerRunByDefault)
{
    SwitchGuard guard;
    SpaceNodePtr a = boxTree({0, 0, 0}, {1, 1, 1});
    SpaceNodePtr b = boxTree({0.5f, -1, 0}, {1.5f, 0, 1});
    auto log = std::make_unique<MergeLog>();
    const auto run = [&] {
        ::testing::internal::CaptureStdout();
        SpaceNodePtr u = merge(a, b, MERGE_UNION, *log);
        EXPECT_NEAR(treeVolume(u), 2.0, 1e-5);
        return ::testing::internal::GetCapturedStdout();
    };
    EXPECT_EQ(run(), "\r\nWARNING: infinitely thin plane(s) found in merged object.\r\n");
    EXPECT_TRUE(log->thinPlaneReported());
    EXPECT_EQ(run(), "");
    log = std::make_unique<MergeLog>(); // another conversion warns again
    EXPECT_EQ(run(), "\r\nWARNING: infinitely thin plane(s) found in merged object.\r\n");

    debug::warnEachThinPlane = true;
    log = std::make_unique<MergeLog>();
    EXPECT_EQ(run(), "\r\nWARNING: infinitely thin plane found in merged object.\r\n");
    EXPECT_EQ(run(), "\r\nWARNING: infinitely thin plane found in merged object.\r\n");
    EXPECT_FALSE(log->thinPlaneReported());
}

// The complement of a box against a box reaching out of it: without the
// collapse of trivial results, a rebuilt node gets an outside cell behind it.
TEST(MergeWarnings, MismatchShowsOnlyWithoutTheCollapse)
{
    SwitchGuard guard;
    SpaceNodePtr a = boxTree({0, 0, 0}, {1, 1, 1});
    SpaceTree::invert(a);
    SpaceNodePtr b = boxTree({0.5f, 0.5f, 0.5f}, {2.5f, 0.8f, 0.8f});
    auto log = std::make_unique<MergeLog>();
    ::testing::internal::CaptureStdout();
    merge(a, b, MERGE_INTERSECTION, *log);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(log->mismatchReported());

    debug::collapseTrivialResults = false;
    ::testing::internal::CaptureStdout();
    merge(a, b, MERGE_INTERSECTION, *log);
    merge(a, b, MERGE_INTERSECTION, *log);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\r\nWARNING: leaves and sides mismatched.\r\n");
    EXPECT_TRUE(log->mismatchReported());

    debug::warnEachMismatch = true;
    log = std::make_unique<MergeLog>();
    ::testing::internal::CaptureStdout();
    merge(a, b, MERGE_INTERSECTION, *log);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\r\nWARNING: leaf and side mismatched.\r\n"), std::string::npos);
    EXPECT_EQ(out.find("leaves"), std::string::npos);
}

TEST(FilterPlaneFaces, SourcesAndTags)
{
    SwitchGuard guard;
    SpaceNodePtr a = boxTree({0, 0, 0}, {1, 1, 1});
    SpaceNodePtr b = boxTree({5, 5, 5}, {6, 6, 6});
    FaceListImpl empty;
    EXPECT_FALSE(filterPlaneFaces(empty, a, b, -1, false));

    // A square at z = 0.5 half inside a, tagged as coming from b's tree:
    // only a clips it, and it comes back untagged.
    const auto square = [](int id) {
        FaceListImpl l;
        l.add(Face::make(id, std::vector<Vertex>{Vertex(0.5f, 0.2f, 0.5f), Vertex(2, 0.2f, 0.5f),
                                                 Vertex(2, 0.8f, 0.5f), Vertex(0.5f, 0.8f, 0.5f)}));
        return l;
    };
    FaceListImpl fromB = square(FACEID_SPLIT_TREE);
    EXPECT_TRUE(filterPlaneFaces(fromB, a, b, -1, false));
    EXPECT_NEAR(totalArea(fromB), 0.6, 1e-5);
    for (const Face& f : fromB)
        EXPECT_EQ(f->faceid(), 0);

    // The same square as a's own: b clips it, and b is far away.
    FaceListImpl fromA = square(FACEID_SPLITTER);
    EXPECT_FALSE(filterPlaneFaces(fromA, a, b, -1, false));
    EXPECT_NEAR(totalArea(fromA), 0.9, 1e-5);
    EXPECT_EQ(fromA[0]->faceid(), 0);

    // Without the source filter both trees clip.
    debug::filterBySource = false;
    FaceListImpl both = square(FACEID_SPLITTER);
    EXPECT_TRUE(filterPlaneFaces(both, a, b, -1, false));
    EXPECT_NEAR(totalArea(both), 0.6, 1e-5);
}

TEST(SupportSquare, GrowsOnlyForTreesBeyondTheDefault)
{
    SpaceNodePtr small = boxTree({-1000, -5, 0}, {1000, 5, 999});
    SpaceNodePtr far = boxTree({4000, 0, 0}, {5000, 1, 1});
    EXPECT_EQ(supportHalfSize(small, small), SUPPORT_BOX_HALF_SIZE);
    EXPECT_EQ(supportHalfSize(inLeaf(), outLeaf()), SUPPORT_BOX_HALF_SIZE);
    EXPECT_GE(supportHalfSize(small, far), 5000.0 * 1.5);
    EXPECT_GE(supportHalfSize(far, inLeaf()), 5000.0 * 1.5);
}

// The same scene at two scales: boxes out to x = +-5000 joined by a bar, and
// the same divided by 1000 (well inside the default support square). The
// bar's faces cut the far boxes, which a square of half-size 1000 in their
// planes would not reach. (Faces with rounded corners, like a sphere's, do
// not stay planar within the tolerance at that scale, so the scene is made of
// axis-aligned boxes.)
TEST(LargeScenes, MergesBeyondTheDefaultSupportMatchTheScaledScene)
{
    const float s = 1000.0f;
    const auto scene = [](float k, int op) {
        SpaceNodePtr a = boxTree(Vec3(-5, -1, -1) * k, Vec3(-3, 1, 1) * k);
        SpaceNodePtr far = boxTree(Vec3(3, -1, -1) * k, Vec3(5, 1, 1) * k);
        SpaceNodePtr bar = boxTree(Vec3(-4, -0.5f, -0.5f) * k, Vec3(4, 0.5f, 1.5f) * k);
        SpaceNodePtr both = merge(a, far, MERGE_UNION);
        return merge(both, bar, op);
    };
    for (int op : {MERGE_UNION, MERGE_INTERSECTION, MERGE_DIFFERENCE}) {
        SCOPED_TRACE(opName(op));
        SpaceNodePtr big = scene(s, op);
        SpaceNodePtr unit = scene(1.0f, op);
        const double vBig = treeVolume(big);
        const double vUnit = treeVolume(unit);
        EXPECT_GT(vUnit, 0.1);
        EXPECT_NEAR(vBig / (double(s) * s * s), vUnit, 1e-4 * vUnit);
        int checked = 0;
        for (const Vec3& p : gridPoints(Bounds({-5.5f, -1.5f, -1.5f}, {5.5f, 1.8f, 1.5f}), 16)) {
            if (!awayFromSurfaces({&unit}, p, 0.01f))
                continue;
            EXPECT_EQ(big->locatePoint(p * s), unit->locatePoint(p));
            ++checked;
        }
        EXPECT_GT(checked, 2000);
    }
}

// A tree whose root plane x = 3 carries a face well above y = -1, with a box
// below y = -1 in front of it, merged with a box whose first plane is
// y = -1. The cut of the tree by that plane must see that the plane passes
// in front of the root plane; at 1000 times the size the plane's support
// square must reach x = 3000 and beyond to see it.
TEST(LargeScenes, CutsReachGeometryBeyondTheDefaultSupport)
{
    const auto scene = [](float k) {
        FaceList wall = FaceList::make();
        wall.edit().add(Face::make(0, std::vector<Vertex>{Vertex(Vec3(3, 0.6f, 0) * k), Vertex(Vec3(3, 1, 0) * k),
                                                          Vertex(Vec3(3, 1, 0.1f) * k), Vertex(Vec3(3, 0.6f, 0.1f) * k)}));
        SpaceNodePtr below = boxTree(Vec3(3.5f, -1.5f, 0) * k, Vec3(4.5f, -1.1f, 0.1f) * k);
        SpaceNodePtr t(new SpacePartition(Partition((*wall)[0]->plane(), wall), outLeaf(), below));
        SpaceNodePtr a = boxTree(Vec3(-1, -1, -1) * k, Vec3(1, 0.5f, 1) * k);
        return std::make_pair(a, t);
    };
    const float k = 1000.0f;
    auto [a1, t1] = scene(1.0f);
    auto [ak, tk] = scene(k);
    for (int op : {MERGE_UNION, MERGE_INTERSECTION, MERGE_DIFFERENCE}) {
        SCOPED_TRACE(opName(op));
        SpaceNodePtr unit = merge(a1, t1, op);
        SpaceNodePtr big = merge(ak, tk, op);
        EXPECT_EQ(big->locatePoint(Vec3(4, -1.3f, 0.05f) * k), combine(op, 1, -1));
        int checked = 0;
        for (const Vec3& p : gridPoints(Bounds({-1.5f, -1.6f, -1.2f}, {4.8f, 1.2f, 1.2f}), 20)) {
            if (!awayFromSurfaces({&a1, &t1}, p, 0.005f))
                continue;
            EXPECT_EQ(unit->locatePoint(p), combine(op, a1->locatePoint(p), t1->locatePoint(p)));
            EXPECT_EQ(big->locatePoint(p * k), unit->locatePoint(p));
            ++checked;
        }
        EXPECT_GT(checked, 4000);
    }
}

// Non-default switches still give the right solid.
struct SwitchCase {
    const char* name;
    std::function<void()> set;
};

class MergeSwitches : public ::testing::TestWithParam<int> {};

const std::vector<SwitchCase>& switchCases()
{
    static const std::vector<SwitchCase> cases = {
        {"leaf rule", [] { debug::useLeafRule = true; }},
        {"condense rule", [] { debug::useCondenseRule = true; }},
        {"cross rule", [] { debug::useCrossRule = true; }},
        {"resplit rule", [] { debug::useResplitRule = true; }},
        {"all rules", [] { debug::useLeafRule = debug::useCondenseRule = debug::useCrossRule = debug::useResplitRule = true; }},
        {"rules without the first check", [] {
             debug::collapseTrivialChildren = false;
             debug::useLeafRule = debug::useCondenseRule = debug::useCrossRule = debug::useResplitRule = true;
         }},
        {"no collapse", [] { debug::collapseTrivialResults = debug::collapseTrivialChildren = false; }},
        {"no merge rules", [] { debug::applyMergeRules = false; }},
        {"no source filter", [] { debug::filterBySource = false; }},
        {"leaf types in removal", [] { debug::useLeafTypeInRemoval = true; }},
        {"no classification before split", [] { debug::classifyBeforeSplit = false; }},
    };
    return cases;
}

TEST_P(MergeSwitches, SolidsStayRight)
{
    SwitchGuard guard;
    struct Pair {
        const char* name;
        std::function<SpaceNodePtr()> a, b;
    };
    const Pair pairs[] = {
        {"overlapping boxes", [] { return boxTree({0, 0, 0}, {2, 2, 2}); }, [] { return boxTree({1, 0.5f, 0.25f}, {3, 2.5f, 1.75f}); }},
        {"coplanar cubes", [] { return boxTree({0, 0, 0}, {2, 2, 2}); }, [] { return boxTree({1, 0, 0}, {3, 2, 2}); }},
        {"cubes sharing a face", [] { return boxTree({0, 0, 0}, {1, 1, 1}); }, [] { return boxTree({1, 0, 0}, {2, 1, 1}); }},
        {"box and sphere", [] { return boxTree({0, 0, 0}, {2, 2, 2}); }, [] { return sphereTree({2, 1, 1}, 1.2, 10); }},
    };
    const Bounds probeBox({-0.5f, -0.5f, -0.5f}, {3.5f, 3, 2.5f});
    for (const Pair& pair : pairs) {
        for (int op : {MERGE_UNION, MERGE_INTERSECTION, MERGE_DIFFERENCE}) {
            SCOPED_TRACE(std::string(pair.name) + ", " + opName(op));
            debug::setDebugSwitches();
            SpaceNodePtr a = pair.a(), b = pair.b();
            const double expected = treeVolume(merge(a, b, op));
            switchCases()[GetParam()].set();
            SpaceNodePtr r = merge(a, b, op);
            EXPECT_NEAR(treeVolume(r), expected, 1e-3);
            int wrong = 0, checked = 0;
            for (const Vec3& p : gridPoints(probeBox, 12)) {
                if (!awayFromSurfaces({&a, &b}, p, 0.02f))
                    continue;
                ++checked;
                wrong += r->locatePoint(p) != combine(op, a->locatePoint(p), b->locatePoint(p));
            }
            EXPECT_EQ(wrong, 0);
            EXPECT_GT(checked, 300);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(NonDefault, MergeSwitches, ::testing::Range(0, 11), [](const auto& info) {
    std::string n = switchCases()[info.param].name;
    for (char& c : n)
        if (c == ' ')
            c = '_';
    return n;
});

} // namespace
