// The merge checked against geometry: for every scene and operation, the
// merged tree must classify probe points as the operation applied to the
// inputs does, its boundary faces must enclose the right volume, the inputs
// must be unchanged and no object may be left behind.

#include <gtest/gtest.h>

#include <optional>

#include "spacetestutil.h"

using namespace spacetest;

namespace {

// Runs each operation over a fixed list of solid pairs and compares the merged tree with what
// arithmetic and the input trees predict. A scene holds builders instead of trees, so every pass
// of the test loop makes its own inputs and drops them at the end of that pass. The test records
// how the inputs classify a grid of points, hands them to runMerge, which reduces the result to
// plain numbers, and then asks the inputs the same questions again. Live object counts taken
// before the first scene are compared after the last one has been released.
struct Scene {
    const char* name;
    std::function<SpaceNodePtr()> a;
    std::function<SpaceNodePtr()> b;
    Bounds probeBox;
    // Exact volumes of a, b and their intersection when known (boxes).
    std::optional<double> va, vb, vab;
};

Scene boxes(const char* name, Vec3 alo, Vec3 ahi, Vec3 blo, Vec3 bhi)
{
    const auto vol = [](Vec3 lo, Vec3 hi) {
        return double(hi.x - lo.x) * (hi.y - lo.y) * (hi.z - lo.z);
    };
    // Length shared by two intervals, clamped at zero. For the disjoint boxes, x gives min(1, 3) -
    // max(0, 2) = -1, which becomes 0; unclamped, two negative axes would multiply to a positive
    // volume.
    const auto overlap = [](float l1, float h1, float l2, float h2) {
        return std::max(0.0, double(std::min(h1, h2)) - std::max(l1, l2));
    };
    // For the first scene this is 1 * 1.5 * 1.5 = 2.25.
    const double vab = overlap(alo.x, ahi.x, blo.x, bhi.x) * overlap(alo.y, ahi.y, blo.y, bhi.y) *
                       overlap(alo.z, ahi.z, blo.z, bhi.z);
    // The half-unit margin puts probes outside both boxes too, so a result that wrongly fills
    // outer space is noticed.
    Bounds probe(min(alo, blo) - Vec3(0.5f, 0.5f, 0.5f), max(ahi, bhi) + Vec3(0.5f, 0.5f, 0.5f));
    // The builders capture the corners by value because they are called after this function has
    // returned.
    return Scene{name, [=] { return boxTree(alo, ahi); }, [=] { return boxTree(blo, bhi); }, probe,
                 vol(alo, ahi), vol(blo, bhi), vab};
}

std::vector<Scene> scenes()
{
    std::vector<Scene> s;
    s.push_back(boxes("overlapping boxes", {0, 0, 0}, {2, 2, 2}, {1, 0.5f, 0.25f}, {3, 2.5f, 1.75f}));
    s.push_back(boxes("disjoint boxes", {0, 0, 0}, {1, 1, 1}, {2, 0.2f, 0.3f}, {3, 1.2f, 1.3f}));
    s.push_back(boxes("box inside box", {0, 0, 0}, {3, 3, 3}, {1, 1, 1}, {2, 2, 2}));
    s.push_back(boxes("cubes sharing a face", {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {2, 1, 1}));
    s.push_back(boxes("overlapping cubes, coplanar faces same way", {0, 0, 0}, {2, 2, 2}, {1, 0, 0},
                      {3, 2, 2}));
    s.push_back(boxes("cube on a cube, coplanar faces opposite", {0, 0, 0}, {2, 2, 2}, {1, 1, 2},
                      {3, 3, 4}));
    // Here va, vb and vab are all 1, so the difference and the exclusive merge must enclose a
    // volume of 0.
    s.push_back(boxes("identical cubes", {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}));
    s.push_back(boxes("cube in a corner of a cube", {0, 0, 0}, {2, 2, 2}, {0, 0, 0}, {1, 1, 1}));
    // Only the box has a stated volume. An empty optional skips that input's volume check, and an
    // empty vab makes the test measure the intersection itself.
    s.push_back(Scene{"box and sphere", [] { return boxTree({0, 0, 0}, {2, 2, 2}); },
                      [] { return sphereTree({2, 1, 1}, 1.2, 12); },
                      Bounds({-0.5f, -0.5f, -0.5f}, {3.5f, 2.5f, 2.5f}), 8.0, std::nullopt,
                      std::nullopt});
    s.push_back(Scene{"sphere inside box", [] { return boxTree({-2, -2, -2}, {2, 2, 2}); },
                      [] { return sphereTree({0.3f, 0, 0}, 1.0, 10); },
                      Bounds({-2.5f, -2.5f, -2.5f}, {2.5f, 2.5f, 2.5f}), 64.0, std::nullopt,
                      std::nullopt});
    s.push_back(Scene{"two spheres", [] { return sphereTree({0, 0, 0}, 1.0, 10); },
                      [] { return sphereTree({0.9f, 0.3f, 0}, 0.8, 8); },
                      Bounds({-1.5f, -1.5f, -1.5f}, {2.2f, 1.5f, 1.5f}), std::nullopt, std::nullopt,
                      std::nullopt});
    // Inputs that are themselves merge results, as the CSG groups produce them:
    // their nodes carry faces of both former trees and planes without faces.
    const auto merged = [](SpaceNodePtr x, SpaceNodePtr y, int op) {
        return SpaceTree::merge(x, y, op);
    };
    // The L has volume 1 + 2 = 3. The separate box starts at y = 1, the plane in which the two
    // parts of the L meet.
    s.push_back(Scene{"L-shape and a box in the plane of its underside",
                      [=] { return merged(boxTree({0, 0, 0}, {1, 1, 1}), boxTree({0, 1, 0}, {2, 2, 1}),
                                          SpaceTree::MERGE_UNION); },
                      [] { return boxTree({5, 1, 0}, {6, 2, 1}); },
                      Bounds({-0.5f, -0.5f, -0.5f}, {6.5f, 2.5f, 1.5f}), 3.0, 1.0, 0.0});
    // The notch takes the unit cube at (1, 1, 1) out of 8, leaving 7. The second input lies wholly
    // in what remains, so the intersection is 1.
    s.push_back(Scene{"notched cube and the cube of its other corner",
                      [=] { return merged(boxTree({0, 0, 0}, {2, 2, 2}), boxTree({1, 1, 1}, {3, 3, 3}),
                                          SpaceTree::MERGE_DIFFERENCE); },
                      [] { return boxTree({0, 0, 0}, {1, 1, 1}); },
                      Bounds({-0.5f, -0.5f, -0.5f}, {2.5f, 2.5f, 2.5f}), 7.0, 1.0, 1.0});
    // The uncut cubes share 1 * 2 * 2 = 4. Both notches remove the same unit cube from that
    // region, leaving 3.
    s.push_back(Scene{"two notched cubes",
                      [=] { return merged(boxTree({0, 0, 0}, {2, 2, 2}), boxTree({1, 1, 1}, {3, 3, 3}),
                                          SpaceTree::MERGE_DIFFERENCE); },
                      [=] { return merged(boxTree({1, 0, 0}, {3, 2, 2}), boxTree({0, 1, 1}, {2, 3, 3}),
                                          SpaceTree::MERGE_DIFFERENCE); },
                      Bounds({-0.5f, -0.5f, -0.5f}, {3.5f, 2.5f, 2.5f}), 7.0, 7.0, 3.0});
    // The stacked boxes have volumes 2 and 4. Each shares 2 * 1 * 1 with the first box, between z
    // = 1 and z = 2, hence 4.
    s.push_back(Scene{"box and two stacked boxes",
                      [] { return boxTree({1, 1, 0}, {3, 3, 2}); },
                      [=] { return merged(boxTree({1, 1, 1}, {3, 2, 2}), boxTree({1, 2, 1}, {3, 3, 3}),
                                          SpaceTree::MERGE_UNION); },
                      Bounds({0.5f, 0.5f, -0.5f}, {3.5f, 3.5f, 3.5f}), 8.0, 6.0, 4.0});
    s.push_back(Scene{"union of spheres and a sphere",
                      [=] { return merged(sphereTree({0, 0, 0}, 1.0, 10), sphereTree({1, 0, 0}, 1.0, 10),
                                          SpaceTree::MERGE_UNION); },
                      [] { return sphereTree({0.5f, 0.8f, 0}, 1.0, 10); },
                      Bounds({-1.5f, -1.5f, -1.5f}, {2.5f, 2.3f, 1.5f}), std::nullopt, std::nullopt,
                      std::nullopt});
    return s;
}

struct Outcome {
    double volume = 0.0;
    int mismatches = 0;
    int probes = 0;
    int doubled = 0;
};

// The merged tree and its collected faces are local, so they are released on return and only
// numbers reach the caller, which the final live counts depend on.
Outcome runMerge(const SpaceNodePtr& a, const SpaceNodePtr& b, int op, const Bounds& probeBox)
{
    Outcome o;
    SpaceNodePtr r = SpaceTree::merge(a, b, op);
    for (const Vec3& p : gridPoints(probeBox, 14)) {
        // Close to a surface, rounding can decide the side. Checking the inputs is enough, since
        // the result's boundary can only lie on theirs.
        if (!awayFromSurfaces({&a, &b}, p, 0.02f))
            continue;
        ++o.probes;
        if (r->locatePoint(p) != combine(op, a->locatePoint(p), b->locatePoint(p)))
            ++o.mismatches;
    }
    FaceList faces = collect(r);
    o.volume = enclosedVolume(*faces);
    o.doubled = doubledPolygons(*faces);
    return o;
}

class MergeScenes : public ::testing::TestWithParam<int> {};

TEST_P(MergeScenes, AgreesWithGeometry)
{
    const int op = GetParam();
    // Baselines are taken before any scene is built, so objects that already exist do not affect
    // the comparison.
    const int faces0 = liveCount("FaceImpl");
    const int nodes0 = liveCount("SpacePartition");
    for (const Scene& scene : scenes()) {
        SCOPED_TRACE(std::string(scene.name) + ", " + opName(op));
        SpaceNodePtr a = scene.a();
        SpaceNodePtr b = scene.b();
        const double va = treeVolume(a);
        const double vb = treeVolume(b);
        if (scene.va) {
            EXPECT_NEAR(va, *scene.va, 1e-4);
        }
        if (scene.vb) {
            EXPECT_NEAR(vb, *scene.vb, 1e-4);
        }

        // Holds two entries per probe, a's then b's; the loop that checks them later must read in
        // the same order.
        std::vector<int> before;
        const std::vector<Vec3> probes = gridPoints(scene.probeBox, 9);
        for (const Vec3& p : probes) {
            before.push_back(a->locatePoint(p));
            before.push_back(b->locatePoint(p));
        }

        const Outcome merged = runMerge(a, b, op, scene.probeBox);
        // Guards against passing with hardly any points tested, for example if a probe box were
        // badly placed.
        EXPECT_GT(merged.probes, 500);
        EXPECT_EQ(merged.mismatches, 0);
        EXPECT_EQ(merged.doubled, 0);

        // The volume: exact for boxes, otherwise from the intersection's volume
        // by the identities every operation obeys.
        std::optional<double> vab = scene.vab;
        // Without a known intersection volume, a second merge of the same inputs supplies it.
        if (!vab)
            vab = runMerge(a, b, SpaceTree::MERGE_INTERSECTION, scene.probeBox).volume;
        double expected = 0.0;
        // For the first scene, va = 8, vb = 6 and vab = 2.25 give union 11.75, intersection 2.25,
        // difference 5.75 and, through the default branch, exclusive 9.5.
        switch (op) {
        case SpaceTree::MERGE_UNION: expected = va + vb - *vab; break;
        case SpaceTree::MERGE_INTERSECTION: expected = *vab; break;
        case SpaceTree::MERGE_DIFFERENCE: expected = va - *vab; break;
        default: expected = va + vb - 2 * *vab; break;
        }
        // The tolerance scales with the inputs' size; the added 1 keeps it from vanishing for
        // small solids.
        EXPECT_NEAR(merged.volume, expected, 1e-3 * (1 + va + vb));

        // The inputs classify every point as before and keep their boundary.
        std::size_t i = 0;
        // Points on a surface are not skipped here, because an unchanged tree must repeat its own
        // answer even there.
        for (const Vec3& p : probes) {
            EXPECT_EQ(a->locatePoint(p), before[i++]);
            EXPECT_EQ(b->locatePoint(p), before[i++]);
        }
        // Much tighter than the checks against exact volumes, since the same faces are merely
        // summed again.
        EXPECT_NEAR(treeVolume(a), va, 1e-9);
        EXPECT_NEAR(treeVolume(b), vb, 1e-9);
    }
    // Must stay outside the loop, where the inputs of every scene have already gone out of scope.
    EXPECT_EQ(liveCount("FaceImpl"), faces0);
    EXPECT_EQ(liveCount("SpacePartition"), nodes0);
}

// The operation's name becomes part of the test name, so opName must give distinct names made of
// characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(AllOperations, MergeScenes,
                         ::testing::Values(SpaceTree::MERGE_UNION, SpaceTree::MERGE_INTERSECTION,
                                           SpaceTree::MERGE_DIFFERENCE, SpaceTree::MERGE_EXCLUSIVE),
                         [](const auto& info) { return std::string(opName(info.param)); });

} // namespace
