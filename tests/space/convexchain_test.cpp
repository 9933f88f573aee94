// The chain build of convex face lists against the plain construction it
// replaces: for every primitive kind over its resolutions, turned and moved
// far from the origin, and for lists that are not convex (so that faces get
// cut and land in front of planes), both must give the same tree bit for bit
// and leave the strategy at the same call count. Spheres above a resolution
// of 40 are sampled; FACETFORGE_LONG_TESTS=1 (the "long" test preset) runs
// every resolution up to 256 (an hour or more of processor time).

#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "face/convexmeshsplit.h"
#include "space/convexchain.h"
#include "spacetestutil.h"
#include "treecompare.h"

using namespace spacetest;

namespace {

bool longRun()
{
    const char* v = std::getenv("FACETFORGE_LONG_TESTS");
    return v != nullptr && std::string(v) == "1";
}

// Builds the list both ways and compares.
void expectSameTree(const FaceListImpl& faces, const std::string& what)
{
    ConvexMeshSplit plain;
    ConvexMeshSplit chained;
    SpaceNodePtr expected;
    SpaceNodePtr actual;
    std::string expectedError;
    std::string actualError;
    try {
        expected = SpaceTree::constructByScan(faces, plain, 0);
    } catch (const std::exception& e) {
        expectedError = e.what();
    }
    try {
        actual = SpaceTree::constructConvex(faces, chained);
    } catch (const std::exception& e) {
        actualError = e.what();
    }
    EXPECT_EQ(actualError, expectedError) << what;
    EXPECT_EQ(treeDifference(expected, actual), "") << what;
    EXPECT_EQ(plain.callCount(), chained.callCount()) << what;
}

// The placements every list is tried in: as built, turned about two axes,
// and turned and moved where float rounding of the planes is coarse.
std::vector<std::pair<std::string, MatrixPair>> placements()
{
    MatrixPair turned = MatrixPair::rotationX(0.37f);
    turned.compose(MatrixPair::rotationY(1.1f));
    MatrixPair far = turned;
    far.compose(MatrixPair::translation(3000.0f, -1200.5f, 800.25f));
    MatrixPair squashed = MatrixPair::scale(2.0f, 0.01f, 1.0f);
    squashed.compose(turned);
    return {{"local", MatrixPair::identity()}, {"turned", turned}, {"far", far}, {"squashed", squashed}};
}

void expectSameTreeEverywhere(const FaceListImpl& faces, const std::string& what)
{
    for (const auto& [name, m] : placements()) {
        FaceListImpl placed(faces);
        placed.transform(m);
        expectSameTree(placed, what + " " + name);
    }
}

FaceListImpl sphere(int resolution, bool outward = true)
{
    FaceListImpl faces;
    sphereFaces(0, faces, 1.0, resolution, resolution, outward);
    return faces;
}

// The resolutions share out over all cores: each comparison is independent
// of the others, and the plain build of a large sphere takes long.
void expectSameSpheres(int from, int to)
{
    tbb::parallel_for(tbb::blocked_range<int>(from, to + 1, 1), [](const tbb::blocked_range<int>& range) {
        for (int r = range.end() - 1; r >= range.begin(); --r)
            expectSameTree(sphere(r), "sphere " + std::to_string(r));
    });
}

TEST(ConvexChain, CornerBoxSolidsGiveTheSameTree)
{
    const Bounds boxes[] = {Bounds({0, 0, 0}, {1, 1, 1}), Bounds({-2, -0.5f, 0.25f}, {3, 0.5f, 0.5f}),
                            Bounds({-1e-3f, 0, 0}, {1e-3f, 5, 5})};
    for (const Bounds& b : boxes) {
        expectSameTreeEverywhere(*boxFaces(b, 0), "box");
        expectSameTreeEverywhere(*pyramidFaces(b, 0), "pyramid");
        expectSameTreeEverywhere(*wedgeFaces(b, 0), "wedge");
    }
}

TEST(ConvexChain, CylindersAndConesGiveTheSameTreeForEverySegmentCount)
{
    for (int segments = 3; segments <= 256; ++segments) {
        const std::string n = std::to_string(segments);
        expectSameTree(*cylinderFaces(0, 1.0, 1.0, segments, 0.0, 2.0, true), "cylinder " + n);
        expectSameTree(*cylinderFaces(0, 1.0, 0.0, segments, 0.0, 2.0, true), "cone " + n);
        expectSameTree(*cylinderFaces(0, 2.0, 1.0, segments, -1.0, 3.0, true), "frustum " + n);
    }
    for (const int segments : {3, 7, 32, 100, 256}) {
        const std::string n = std::to_string(segments);
        expectSameTreeEverywhere(*cylinderFaces(0, 1.0, 1.0, segments, 0.0, 2.0, true), "cylinder " + n);
        expectSameTreeEverywhere(*cylinderFaces(0, 1.0, 0.0, segments, 0.0, 2.0, true), "cone " + n);
    }
}

TEST(ConvexChain, SpheresGiveTheSameTreeUpToResolution40)
{
    expectSameSpheres(0, 40);
    for (const int r : {5, 16, 33})
        expectSameTreeEverywhere(sphere(r), "sphere " + std::to_string(r));
}

TEST(ConvexChain, LargerSpheresGiveTheSameTree)
{
    if (longRun()) {
        expectSameSpheres(41, 256);
        return;
    }
    for (const int r : {47, 64, 97})
        expectSameTree(sphere(r), "sphere " + std::to_string(r));
    expectSameTreeEverywhere(sphere(72), "sphere 72");
}

TEST(ConvexChain, ListsThatAreNotConvexGiveTheSameTree)
{
    // Overlapping and separate spheres: planes cut faces of the other sphere
    // and leave faces in front of them.
    FaceListImpl overlapping = sphere(12);
    FaceListImpl other = sphere(9);
    other.transform(MatrixPair::translation(0.7f, 0.2f, 0.1f));
    overlapping.appendValid(other);
    expectSameTreeEverywhere(overlapping, "overlapping spheres");

    // Long enough to have every direction's order started on all cores; most
    // faces go in front within a few levels, so most orders stay unsorted.
    FaceListImpl large = sphere(40);
    FaceListImpl largeOther = sphere(36);
    largeOther.transform(MatrixPair::translation(0.5f, -0.3f, 0.2f));
    large.appendValid(largeOther);
    ASSERT_GE(large.size(), 2048u);
    expectSameTree(large, "large overlapping spheres");

    // Convex but for a small sphere poking out of a large one: the chain
    // runs long before the planes near the small sphere cut its faces.
    FaceListImpl bulge = sphere(48);
    FaceListImpl bump = sphere(6);
    bump.transform(MatrixPair::scale(0.2f, 0.2f, 0.2f));
    bump.transform(MatrixPair::translation(0.3f, 0.5f, 0.85f));
    bulge.appendValid(bump);
    ASSERT_GE(bulge.size(), 2048u);
    expectSameTree(bulge, "sphere with a bump");

    FaceListImpl apart = sphere(8);
    FaceListImpl away = sphere(10);
    away.transform(MatrixPair::translation(4.0f, 0.0f, 0.0f));
    apart.appendValid(away);
    expectSameTreeEverywhere(apart, "separate spheres");

    // A box with a spherical cavity: every inward face is in front of the
    // planes of the faces across the cavity.
    FaceListImpl cavity(*boxFaces(Bounds({-2, -2, -2}, {2, 2, 2}), 0));
    cavity.appendValid(sphere(10, false));
    expectSameTreeEverywhere(cavity, "box with cavity");

    // Two boxes sharing the plane of one face each, one facing each way.
    FaceListImpl touching(*boxFaces(Bounds({0, 0, 0}, {1, 1, 1}), 0));
    touching.appendValid(*boxFaces(Bounds({1, 0, 0}, {2, 1, 1}), 0));
    touching.appendValid(*boxFaces(Bounds({0, 1, 0}, {1, 2, 1}), 0));
    expectSameTreeEverywhere(touching, "touching boxes");
}

TEST(ConvexChain, FacesShrunkToSegmentsGiveTheSameTree)
{
    // The plain build makes a leaf of a list of faces without three corners
    // apart; the chain ends where only such faces are left behind. A face
    // inside the sphere parallel to the plane the chain takes last loses
    // every pick to that plane's face, which comes first in the list, so it
    // is left alone at the end. Others lie in the planes of the sphere's
    // faces, as pieces cut from them would.
    FaceListImpl faces = sphere(24);
    const std::size_t sphereFaces = faces.size();
    ASSERT_GE(sphereFaces, 512u);
    ConvexMeshSplit strategy;
    const SpaceNodePtr alone = SpaceTree::constructConvex(faces, strategy);
    const SpacePartition* last = alone.partition();
    while (last->negative.partition() != nullptr)
        last = last->negative.partition();
    const Plane lastPlane = last->plane();
    const Vec3 n = lastPlane.normal();
    const Vec3 across = normalize(cross(n, std::fabs(n.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0)));
    const Vertex a(n * 0.3f);
    const Vertex b(n * 0.3f + across * 0.2f);
    const Plane parallel(lastPlane.a, lastPlane.b, lastPlane.c, -0.3f);
    faces.add(Face::make(0, std::vector<Vertex>{a, b, a}, parallel));
    faces.add(Face::make(0, std::vector<Vertex>{b, b, a, a}, parallel));
    for (std::size_t i = 0; i < sphereFaces; i += 37) {
        const FaceImpl& f = *faces[i];
        faces.add(Face::make(0, std::vector<Vertex>{f.vertex(0), f.vertex(1), f.vertex(0)}, f.plane()));
    }
    expectSameTree(faces, "sphere with collapsed faces");

    FaceListImpl onlyCollapsed;
    onlyCollapsed.add(faces[faces.size() - 1]);
    onlyCollapsed.add(faces[faces.size() - 2]);
    expectSameTree(onlyCollapsed, "collapsed faces alone");
}

TEST(ConvexChain, ComparisonSeesAnyDifference)
{
    ConvexMeshSplit s1;
    ConvexMeshSplit s2;
    ConvexMeshSplit s3;
    const SpaceNodePtr a = SpaceTree::constructByScan(sphere(8), s1, 0);
    FaceListImpl retagged = sphere(8);
    retagged.setFaceIds(3);
    EXPECT_NE(treeDifference(a, SpaceTree::constructByScan(retagged, s2, 0)), "");
    FaceListImpl nudged = sphere(8);
    nudged.transform(MatrixPair::translation(0.0f, 1e-6f, 0.0f));
    EXPECT_NE(treeDifference(a, SpaceTree::constructByScan(nudged, s3, 0)), "");
    EXPECT_EQ(treeDifference(a, a), "");
}

TEST(ConvexChain, CountsTheFacesAndNodesThePlainBuildCounts)
{
    // The live-object report counts every face and node made: the chain
    // build must make exactly those the plain one makes. (The peaks of a run
    // are pinned with the report by the golden tests.)
    FaceListImpl overlapping = sphere(12);
    FaceListImpl other = sphere(9);
    other.transform(MatrixPair::translation(0.7f, 0.2f, 0.1f));
    overlapping.appendValid(other);
    const auto build = [&](const std::function<SpaceNodePtr(ConvexMeshSplit&)>& how) {
        const ObjectCounter faces0 = ObjectCounts::counts("FaceImpl");
        const ObjectCounter nodes0 = ObjectCounts::counts("SpacePartition");
        ConvexMeshSplit strategy;
        SpaceNodePtr t = how(strategy);
        const ObjectCounter faces1 = ObjectCounts::counts("FaceImpl");
        const ObjectCounter nodes1 = ObjectCounts::counts("SpacePartition");
        return std::vector<int>{faces1.alo - faces0.alo, faces1.cur - faces0.cur, nodes1.alo - nodes0.alo,
                                nodes1.cur - nodes0.cur};
    };
    const auto plain =
        build([&](ConvexMeshSplit& s) { return SpaceTree::constructByScan(overlapping, s, 0); });
    const auto chained =
        build([&](ConvexMeshSplit& s) { return SpaceTree::constructConvex(overlapping, s); });
    EXPECT_GT(plain[0], 0); // the spheres cut each other's faces
    EXPECT_EQ(plain, chained);
}

TEST(ConvexChain, TheConstructionThatProbesForChainsGivesThePlainTree)
{
    // construct() splits plainly until a list keeps nearly all its faces
    // behind for several levels, then hands the rest over to the chain
    // build; each front starts the probe again. The tree, the strategy's
    // calls and the faces made must be the plain build's.
    FaceListImpl convex = sphere(48);
    FaceListImpl overlapping = sphere(40);
    FaceListImpl other = sphere(36);
    other.transform(MatrixPair::translation(0.5f, -0.3f, 0.2f));
    overlapping.appendValid(other);
    FaceListImpl cavity(*boxFaces(Bounds({-2, -2, -2}, {2, 2, 2}), 0));
    cavity.appendValid(sphere(30, false));
    const std::pair<const char*, const FaceListImpl*> lists[] = {
        {"sphere", &convex}, {"overlapping spheres", &overlapping}, {"box with cavity", &cavity}};
    for (const auto& [name, list] : lists) {
        const auto build = [&](bool plain, SpaceNodePtr& tree, int& calls) {
            const ObjectCounter before = ObjectCounts::counts("FaceImpl");
            ConvexMeshSplit strategy;
            tree = plain ? SpaceTree::constructByScan(*list, strategy, 0) : SpaceTree::construct(*list, strategy, 0);
            calls = strategy.callCount();
            const ObjectCounter after = ObjectCounts::counts("FaceImpl");
            return std::vector<int>{after.alo - before.alo, after.cur - before.cur};
        };
        SpaceNodePtr plainTree;
        SpaceNodePtr probedTree;
        int plainCalls = 0;
        int probedCalls = 0;
        const auto plainCounts = build(true, plainTree, plainCalls);
        const auto probedCounts = build(false, probedTree, probedCalls);
        EXPECT_EQ(treeDifference(plainTree, probedTree), "") << name;
        EXPECT_EQ(plainCalls, probedCalls) << name;
        EXPECT_EQ(plainCounts, probedCounts) << name;
    }
}

TEST(ConvexChain, FacesItCannotIndexTakeThePlainConstruction)
{
    // A face of two vertices: the plain construction fails on its plane.
    FaceListImpl withDegenerate = sphere(6);
    withDegenerate.add(Face::make(0, std::vector<Vertex>{Vertex(0, 0, 0), Vertex(1, 0, 0)}));
    expectSameTree(withDegenerate, "degenerate face");
    FaceListImpl empty;
    expectSameTree(empty, "empty list");
}

} // namespace
