// The chain of a convex solid's planes in scattered order, which the clean
// mode builds for fine solids, against the strategy's tree carried through
// the same transform: every face is kept once, and every point not within a
// hair of the surface lies on the same side of both.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "face/primitivefaces.h"
#include "space/boundaryextraction.h"
#include "space/spacetree.h"
#include "space/spreadchain.h"

namespace {

// The largest signed distance of p from the faces' planes: negative inside.
double convexDistance(const FaceListImpl& faces, const Vec3& p)
{
    // An empty list returns this start value, which would count every point as deep inside.
    double d = -1e30;
    for (const Face& f : faces) {
        const Plane& q = f->plane();
        // A point is inside a convex solid only when it is behind every plane, so the largest
        // distance decides. For a unit cube, (0.5, 0.5, 1.25) is 0.25 in front of the top plane
        // and behind the other five: the result is 0.25, outside.
        d = std::max(d, static_cast<double>(q.a) * p.x + static_cast<double>(q.b) * p.y +
                            static_cast<double>(q.c) * p.z + q.d);
    }
    return d;
}

void expectSameSolid(const FaceListImpl& faces, const MatrixPair& m, const std::string& what)
{
    SpaceNodePtr expected = SpaceTree::buildConvex(faces);
    SpaceTree::transform(expected, m);
    const SpaceNodePtr chain = SpaceTree::buildSpreadChain(faces, m);

    const FaceList kept = collectBoundaryFaces(chain);
    const FaceList placed = collectBoundaryFaces(expected);
    ASSERT_TRUE(kept && placed) << what;
    // A face that is not valid bounds nothing, so it is left out of the expected count.
    const auto valid = std::count_if(faces.begin(), faces.end(), [](const Face& f) { return f->isValid(); });
    EXPECT_EQ(static_cast<std::ptrdiff_t>(kept->size()), valid) << what;

    const Bounds box = placed->bounds();
    std::mt19937 rng(7);
    // Samples reach a fifth of the box's size past each side: an extent from 0 to 30 is sampled
    // from -6 to 36.
    std::uniform_real_distribution<float> t(-0.2f, 1.2f);
    int inside = 0, outside = 0;
    for (int i = 0; i < 3000; ++i) {
        const Vec3 lo = box.min, hi = box.max;
        const Vec3 p(lo.x + (hi.x - lo.x) * t(rng), lo.y + (hi.y - lo.y) * t(rng), lo.z + (hi.z - lo.z) * t(rng));
        const double d = convexDistance(*placed, p);
        // This close to a plane, float rounding in the transformed planes can decide the side, so
        // the point is skipped and not counted.
        if (std::fabs(d) < 1e-3)
            continue;
        const int side = d < 0 ? -1 : 1;
        // Each tree is held to the side computed from the planes, so a mistake common to both
        // still shows.
        ASSERT_EQ(chain->locatePoint(p), side) << what << " at " << p.x << " " << p.y << " " << p.z;
        ASSERT_EQ(expected->locatePoint(p), side) << what;
        (side < 0 ? inside : outside) += 1;
    }
    // Without these minimums the loop could pass with nearly all points skipped or on one side.
    EXPECT_GT(inside, 100) << what;
    EXPECT_GT(outside, 100) << what;
}

TEST(SpreadChain, HoldsTheSolidOfTheStrategysTreeWhereverItIsPut)
{
    MatrixPair turned = MatrixPair::rotationX(0.37f);
    turned.compose(MatrixPair::rotationY(1.1f));
    turned.compose(MatrixPair::translation(3.0f, -1.5f, 0.75f));
    // The single negative factor reverses the winding of the faces, and the unequal factors change
    // the angles between planes.
    MatrixPair mirrored = MatrixPair::scale(-1.0f, 0.6f, 1.7f);
    mirrored.compose(turned);
    const std::pair<const char*, MatrixPair> placements[] = {
        {"in place", MatrixPair::identity()}, {"turned and moved", turned}, {"mirrored", mirrored}};

    FaceListImpl sphere;
    sphereFaces(0, sphere, 1.0, 40, 40, true);
    FaceListImpl sphereWithAFlap = sphere;
    // Two corners span no area and define no plane, so the flap borrows one from the sphere's
    // first face.
    sphereWithAFlap.add(Face::make(0, std::vector<Vertex>{Vertex(0.0f, 0.0f, 0.0f), Vertex(0.1f, 0.0f, 0.0f)},
                                   sphere[0]->plane()));
    const FaceList cylinder = cylinderFaces(0, 16.0, 16.0, 520, 0.0, 30.0, true);
    const FaceList cone = cylinderFaces(0, 16.0, 0.0, 520, -10.0, 30.0, true);
    const struct {
        const char* name;
        const FaceListImpl& faces;
    } solids[] = {{"sphere", sphere},
                  {"cylinder", *cylinder},
                  {"cone", *cone},
                  {"a list the chain cannot index", sphereWithAFlap}};
    for (const auto& s : solids)
        for (const auto& [where, m] : placements)
            expectSameSolid(s.faces, m, std::string(s.name) + ", " + where);
}

} // namespace
