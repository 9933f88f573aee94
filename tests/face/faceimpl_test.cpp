#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "face/faceimpl.h"
#include "face/facetestutil.h"
#include "math/matrixpair.h"
#include "math/plane.h"
#include "support/errormessage.h"

using facetest::face;
using facetest::positions;
using facetest::samePositions;

namespace {

// The square of the edge cases, in the y = 0 plane; its plane faces -Y.
Face square()
{
    return face({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, 7);
}

const Plane X0(1, 0, 0, 0); // x = 0, normal +X
const Plane Y0(0, 1, 0, 0); // y = 0, normal +Y

} // namespace

TEST(FaceImpl, ConstructionSetsPlaneFromFirstThreePositions)
{
    const Face f = face({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    EXPECT_EQ(f->plane(), Plane(0, 0, 1, 0));
    EXPECT_EQ(f->refcount(), 0);
    EXPECT_TRUE(f->isValid());

    // Fewer than three vertices keep the default plane.
    const Face two = face({{0, 0, 0}, {1, 0, 5}});
    EXPECT_EQ(two->plane(), Plane());
    EXPECT_FALSE(two->isValid());

    // A given plane is taken as it is, even if it disagrees with the vertices.
    const Face given = Face::make(3, std::vector<Vertex>{Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)},
                                  Plane(1, 0, 0, -4));
    EXPECT_EQ(given->plane(), Plane(1, 0, 0, -4));
    EXPECT_EQ(given->faceid(), 3);
}

TEST(FaceImpl, CollinearStartRaisesAndCountsNothing)
{
    const int before = facetest::liveFaces();
    EXPECT_EQ(errorMessage([] { face({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}}); }),
              "PlaneT::set() : vertices are invalid");
    EXPECT_EQ(facetest::liveFaces(), before);

    // Building vertex by vertex: the failing third vertex stays, the plane does not change.
    Face f = Face::make(0);
    f.edit().addPosition({0, 0, 0});
    f.edit().addPosition({1, 0, 0});
    EXPECT_EQ(errorMessage([&] { f.edit().addPosition({3, 0, 0}); }),
              "PlaneT::set() : vertices are invalid");
    EXPECT_EQ(f->size(), 3u);
    EXPECT_EQ(f->plane(), Plane());
}

TEST(FaceImpl, AddVertexSetsThePlaneOnlyAtTheThird)
{
    Face f = Face::make(0);
    FaceImpl& e = f.edit();
    e.addPositions({{0, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(f->plane(), Plane());
    e.addPosition({0, 1, 0});
    EXPECT_EQ(f->plane(), Plane(0, 0, 1, 0));
    // A fourth vertex off that plane changes nothing.
    e.addPosition({0, 0, 9});
    EXPECT_EQ(f->plane(), Plane(0, 0, 1, 0));
}

TEST(Face, HandlesCountHoldersAndDestroyOnce)
{
    const int before = facetest::liveFaces();
    const int destroyedBefore = ObjectCounts::counts("FaceImpl").des;
    {
        Face a = square();
        EXPECT_EQ(facetest::liveFaces(), before + 1);
        Face b = a;
        EXPECT_EQ(a->refcount(), 1);
        EXPECT_EQ(a.get(), b.get());
        {
            Face c = b;
            c = c; // self-assignment changes nothing
            EXPECT_EQ(a->refcount(), 2);
        }
        EXPECT_EQ(a->refcount(), 1);
        Face moved = std::move(b);
        EXPECT_TRUE(b.isNull());
        EXPECT_EQ(a->refcount(), 1);
        b = a; // assigning onto a null handle
        moved = a; // same target: nothing happens
        EXPECT_EQ(a->refcount(), 2);
        b.reset();
        moved.reset();
        EXPECT_EQ(a->refcount(), 0);
        EXPECT_EQ(facetest::liveFaces(), before + 1);
    }
    EXPECT_EQ(facetest::liveFaces(), before);
    EXPECT_EQ(ObjectCounts::counts("FaceImpl").des, destroyedBefore + 1);
}

TEST(Face, CopyOnWriteLeavesOtherHoldersAlone)
{
    const Face original = square();
    const std::vector<Vec3> before = positions(*original);
    const Plane planeBefore = original->plane();

    Face mine = original;
    mine.flip();
    EXPECT_NE(mine.get(), original.get());
    EXPECT_TRUE(samePositions(positions(*original), before));
    EXPECT_EQ(original->plane(), planeBefore);
    EXPECT_EQ(original->refcount(), 0);

    Face tagged = original;
    tagged.setFaceId(99);
    EXPECT_EQ(original->faceid(), 7);
    EXPECT_EQ(tagged->faceid(), 99);

    // Even an unshared face is replaced by a copy before it changes.
    Face alone = square();
    const FaceImpl* old = alone.get();
    alone.transform(MatrixPair::translation(1, 2, 3));
    EXPECT_NE(alone.get(), old);

    // In-place changes of a shared face are refused.
    Face shared = square();
    Face other = shared;
    EXPECT_THROW(shared.edit(), std::runtime_error);
}

TEST(FaceImpl, AreaAndAreaWeight)
{
    const Face unit = face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    EXPECT_FLOAT_EQ(unit->area(), 1.0f);
    EXPECT_FLOAT_EQ(unit->areaWeight(), 2.0f); // two fan triangles, cross length 1 each

    const Face rect = face({{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}});
    EXPECT_FLOAT_EQ(rect->area(), 6.0f);
    EXPECT_FLOAT_EQ(rect->areaWeight(), 72.0f); // 6^2 + 6^2

    EXPECT_EQ(face({{0, 0, 0}, {1, 0, 0}})->area(), 0.0f);
    EXPECT_EQ(face({{0, 0, 0}, {1, 0, 0}})->areaWeight(), 0.0f);
}

TEST(FaceImpl, CollapsedWithFewerThanThreeCornersApart)
{
    // Corners are the runs of equal positions around the face, the last
    // one running on into the first; positions are compared exactly.
    const Vec3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    const Vec3 nearA(std::nextafter(0.0f, 1.0f), 0, 0);
    const struct {
        const char* name;
        std::vector<Vec3> corners;
        bool collapsed;
    } cases[] = {
        {"triangle", {a, b, c}, false},
        {"triangle with its first corner again at the end", {a, b, c, a}, false},
        {"triangle with a corner twice in the middle", {a, b, b, c}, false},
        {"a corner an ulp from another still counts", {a, b, nearA}, false},
        {"there and back", {a, b, a}, true},
        {"two runs", {a, a, b, b}, true},
        {"one point", {b, b, b}, true},
        {"two vertices", {a, b}, true},
        {"no vertices", {}, true},
    };
    for (const auto& c : cases) {
        std::vector<Vertex> vertices(c.corners.begin(), c.corners.end());
        const Face f = Face::make(0, std::move(vertices), Plane(0, 0, 1, 0));
        EXPECT_EQ(f->isCollapsed(), c.collapsed) << c.name;
    }
}

TEST(FaceImpl, BoundsOfVertices)
{
    const Bounds b = face({{1, -2, 3}, {4, 5, -6}, {0, 0, 0}})->bounds();
    EXPECT_EQ(b.min.x, 0.0f);
    EXPECT_EQ(b.min.y, -2.0f);
    EXPECT_EQ(b.min.z, -6.0f);
    EXPECT_EQ(b.max.x, 4.0f);
    EXPECT_EQ(b.max.y, 5.0f);
    EXPECT_EQ(b.max.z, 3.0f);
    EXPECT_TRUE(Face::make(0)->bounds().isEmpty());
}

TEST(FaceImpl, ClassifyAgainstPlanes)
{
    const Face s = square();
    EXPECT_EQ(s->classify(s->plane()), CLASS_COPLANAR);
    EXPECT_EQ(s->classify(s->plane().opposite()), CLASS_COPLANAR);
    EXPECT_EQ(s->planeside(s->plane()), math::ZERO);
    EXPECT_EQ(s->planeside(s->plane().opposite()), math::ZERO);
    EXPECT_EQ(Face::make(0)->classify(X0), CLASS_COPLANAR);

    // One vertex 1e-6 below the plane and two above: within tolerance, so positive.
    const Face low = face({{0, -1e-6f, 0}, {1, 1, 0}, {0, 1, 1}});
    EXPECT_EQ(low->classify(Y0), CLASS_POSITIVE);
    EXPECT_EQ(face({{0, -1e-5f, 0}, {1, 1, 0}, {0, 1, 1}})->classify(Y0), CLASS_SPANNING);
    EXPECT_EQ(face({{0, -1, 0}, {1, -1, 0}, {0, 0, 1}})->classify(Y0), CLASS_NEGATIVE);
    EXPECT_EQ(s->classify(X0), CLASS_SPANNING);
}

TEST(FaceImpl, SideTestsUseTheToleranceNotStrictly)
{
    const float t = facetest::signBoundary();
    const float past = std::nextafter(t, 1.0f);
    struct Case {
        float y;
        Classification cls;
        math::Sign side;
    };
    // A triangle with two vertices above y = 0 and one at height y.
    const Case cases[] = {
        {t, CLASS_POSITIVE, math::POSITIVE},
        {-t, CLASS_POSITIVE, math::POSITIVE},
        {-past, CLASS_SPANNING, math::POSITIVE}, // two above, one below: majority
        {past, CLASS_POSITIVE, math::POSITIVE},
    };
    for (const Case& c : cases) {
        const Face f = face({{0, c.y, 0}, {1, 1, 0}, {0, 1, 1}});
        EXPECT_EQ(f->classify(Y0), c.cls) << c.y;
        EXPECT_EQ(f->planeside(Y0), c.side) << c.y;
    }
    // A face lying at exactly the tolerance is in the plane; just past it is not.
    EXPECT_EQ(face({{0, t, 0}, {0, t, 1}, {1, t, 0}})->classify(Y0), CLASS_COPLANAR);
    EXPECT_EQ(face({{0, past, 0}, {0, past, 1}, {1, past, 0}})->classify(Y0), CLASS_POSITIVE);
    EXPECT_EQ(face({{0, -past, 0}, {0, -past, 1}, {1, -past, 0}})->planeside(Y0), math::NEGATIVE);
}

TEST(FaceImpl, PlanesideByMajority)
{
    const Plane cut(1, 0, 0, -0.5f); // x = 0.5
    // Pentagon in z = 0: three vertices right of the cut, two left.
    const Face three = face({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 2, 0}});
    EXPECT_EQ(three->planeside(cut), math::POSITIVE);
    const Face quad31 = face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.7f, 2, 0}});
    EXPECT_EQ(quad31->planeside(cut), math::POSITIVE);
    const Face quad22 = face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    EXPECT_EQ(quad22->planeside(cut), math::ZERO);
    const Face quad13 = face({{0, 0, 0}, {1, 0, 0}, {0.2f, 1, 0}, {0, 1, 0}});
    EXPECT_EQ(quad13->planeside(cut), math::NEGATIVE);
}

TEST(FaceImpl, CrossingsAndTouching)
{
    // A triangle touching the plane with one vertex crosses but is not split.
    const Face touch = face({{0, 0, 0}, {1, 1, 0}, {-1, 1, 0}});
    EXPECT_TRUE(touch->crosses(Y0));
    math::Sign side = math::ZERO;
    Face first = square();
    const Face untouched = first;
    EXPECT_TRUE(touch->split(Y0, side, first).isNull());
    EXPECT_EQ(first, untouched); // outputs untouched
    EXPECT_EQ(side, math::ZERO);

    // In the plane: neither crossing nor split.
    const Face flat = square();
    EXPECT_FALSE(flat->crosses(Y0));
    EXPECT_TRUE(flat->split(Y0, side, first).isNull());

    // Edges before start are never examined; the result names the edge and
    // the side of its start vertex.
    Vertex v;
    EXPECT_EQ(flat->findCrossing(0, X0, v, side), 0);
    EXPECT_EQ(side, math::NEGATIVE);
    EXPECT_EQ(v.position(), Vec3(0, 0, -1));
    EXPECT_EQ(flat->findCrossing(1, X0, v, side), 2);
    EXPECT_EQ(side, math::POSITIVE);
    EXPECT_EQ(v.position(), Vec3(0, 0, 1));
    EXPECT_EQ(flat->findCrossing(3, X0, v, side), -1);
    // The closing edge is the last one examined.
    const Face closing = face({{1, 0, -1}, {1, 0, 1}, {-1, 0, 1}, {-1, 0, -1}});
    EXPECT_EQ(closing->findCrossing(2, X0, v, side), 3);
    EXPECT_EQ(side, math::NEGATIVE);
    EXPECT_EQ(v.position(), Vec3(0, 0, -1));
}

TEST(FaceImpl, CrossesIsExactlyWhetherFindCrossingFindsAnEdge)
{
    struct Case {
        const char* name;
        Face face;
        bool crosses;
    };
    const Case cases[] = {
        {"cut through", face({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}), true},
        {"in the plane", face({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}), false},
        {"strictly above", face({{0, 1, 0}, {1, 1, 0}, {1, 2, 0}}), false},
        {"strictly below", face({{0, -2, 0}, {1, -1, 0}, {0, -1, 0}}), false},
        // Only the closing edge qualifies: it leaves the vertex above and
        // ends on the plane.
        {"edge on the plane", face({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), true},
        {"vertex on the plane", face({{0, 0, 0}, {1, 1, 0}, {-1, 1, 0}}), true},
        {"within the tolerance", face({{0, 5e-6f, 0}, {1, 1, 0}, {-1, 1, 0}}), true},
        {"just off the plane", face({{0, 2e-5f, 0}, {1, 1, 0}, {-1, 1, 0}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vertex v;
        math::Sign side = math::ZERO;
        EXPECT_EQ(c.face->crosses(Y0), c.crosses);
        EXPECT_EQ(c.face->crosses(Y0), c.face->findCrossing(0, Y0, v, side) != -1);
        EXPECT_EQ(c.face->crosses(X0), c.face->findCrossing(0, X0, v, side) != -1);
    }
}

TEST(FaceImpl, SplitProducesTheExpectedSequences)
{
    struct Case {
        const char* name;
        Face face;
        Plane plane;
        math::Sign side;
        std::vector<Vec3> first;
        std::vector<Vec3> second;
    };
    const Plane diagonal = [] {
        Plane p(1, 0, -1, 0);
        p.normalize();
        return p;
    }();
    const Case cases[] = {
        {"square by x = 0", square(), X0, math::NEGATIVE,
         {{-1, 0, -1}, {0, 0, -1}, {0, 0, 1}, {-1, 0, 1}},
         {{0, 0, 1}, {0, 0, -1}, {1, 0, -1}, {1, 0, 1}}},
        // Through two opposite corners: the first piece repeats a corner.
        {"square by its diagonal", square(), diagonal, math::POSITIVE,
         {{1, 0, -1}, {1, 0, 1}, {-1, 0, -1}, {-1, 0, -1}},
         {{-1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}},
        // Starting on the positive side; the crossing edge is the closing one.
        {"triangle by x = 0", face({{1, 0, 0}, {1, 0, 2}, {-1, 0, 2}}), X0, math::POSITIVE,
         {{1, 0, 2}, {0, 0, 2}, {0, 0, 1}, {1, 0, 0}},
         {{0, 0, 1}, {0, 0, 2}, {-1, 0, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        math::Sign side = math::ZERO;
        Face first;
        const Face second = c.face->split(c.plane, side, first);
        ASSERT_FALSE(second.isNull());
        ASSERT_FALSE(first.isNull());
        EXPECT_EQ(side, c.side);
        EXPECT_TRUE(samePositions(positions(*first), c.first));
        EXPECT_TRUE(samePositions(positions(*second), c.second));
        for (const Face* piece : std::initializer_list<const Face*>{&first, &second}) {
            EXPECT_EQ((*piece)->faceid(), c.face->faceid());
            EXPECT_EQ((*piece)->plane(), c.face->plane());
            EXPECT_GE((*piece)->size(), 3u);
            EXPECT_EQ((*piece)->refcount(), 0);
        }
        // The pieces lie on the sides the result names.
        const Face& negative = side == math::NEGATIVE ? first : second;
        const Face& positive = side == math::POSITIVE ? first : second;
        EXPECT_EQ(negative->classify(c.plane), CLASS_NEGATIVE);
        EXPECT_EQ(positive->classify(c.plane), CLASS_POSITIVE);
        EXPECT_FLOAT_EQ(first->area() + second->area(), c.face->area());
    }
}

TEST(FaceImpl, SplitAtTheToleranceKeepsTheVertexJustPastItDoesNot)
{
    // v1 lies at distance x from the plane x = 0; v0 is clearly negative.
    const float t = facetest::signBoundary();
    const float past = std::nextafter(t, 1.0f);
    const auto quad = [](float x) {
        return face({{-1e-5f, 0, -1}, {x, 0, -1}, {1, 0, 1}, {-1, 0, 1}});
    };
    math::Sign side = math::ZERO;
    Face first;

    // On the plane: v1 itself is the crossing and appears once in each piece.
    Face second = quad(t)->split(X0, side, first);
    ASSERT_FALSE(second.isNull());
    EXPECT_TRUE(samePositions(positions(*first), {{-1e-5f, 0, -1}, {t, 0, -1}, {0, 0, 1}, {-1, 0, 1}}));
    EXPECT_TRUE(samePositions(positions(*second), {{0, 0, 1}, {t, 0, -1}, {1, 0, 1}}));

    // Just past: v1 is on the positive side, a new crossing vertex V1 is made
    // on the edge before it and both end up in the second piece.
    second = quad(past)->split(X0, side, first);
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(side, math::NEGATIVE);
    ASSERT_EQ(first->size(), 4u);
    ASSERT_EQ(second->size(), 4u);
    const Vec3 v1 = first->vertex(1).position();
    EXPECT_LT(std::fabs(v1.x), 1e-6f);
    EXPECT_EQ(v1.z, -1.0f);
    EXPECT_TRUE(samePositions(positions(*second), {{0, 0, 1}, v1, {past, 0, -1}, {1, 0, 1}}));
}

TEST(FaceImpl, SplitNeverReturnsPiecesWithFewerThanThreeVertices)
{
    // v0 lies beyond the tolerance behind x = 100, but at that scale the
    // crossing after it equals v0 as a position, so the piece on v0's side
    // would keep only v0 and the second crossing.
    const Plane cut(1, 0, 0, -100);
    const Face sliver = face({{99.9999f, 0, 0}, {101, 0, 0}, {101, 0, 1}});
    ASSERT_EQ(sliver->classify(cut), CLASS_SPANNING);
    const int before = facetest::liveFaces();
    math::Sign side = math::ZERO;
    Face first = square();
    EXPECT_TRUE(sliver->split(cut, side, first).isNull());
    EXPECT_TRUE(first.isNull()); // counts as not split
    EXPECT_EQ(facetest::liveFaces(), before); // both pieces and the square are gone

    // A face without vertices is not split and leaves the outputs alone.
    first = square();
    EXPECT_TRUE(Face::make(0)->split(X0, side, first).isNull());
    EXPECT_FALSE(first.isNull());
}

TEST(FaceImpl, SplitIntoTheHandleThatHoldsTheFace)
{
    Face f = square();
    const int before = facetest::liveFaces();
    math::Sign side = math::ZERO;
    const FaceImpl* parent = f.get();
    const Face second = parent->split(X0, side, f);
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(f->size(), 4u);
    EXPECT_EQ(facetest::liveFaces(), before + 1); // parent released, two pieces alive
}

TEST(FaceImpl, FlipTwiceRestoresTheFace)
{
    Face f = Face::make(5, std::vector<Vertex>{Vertex({0, 0, 2}, {0, 0, 1}, 0.1f, 0.2f),
                                               Vertex({1, 0, 2}, {0, 0, 2}, 0.3f, 0.4f),
                                               Vertex({0, 1, 2}, {0, 0, 3}, 0.5f, 0.6f)});
    const FaceImpl copy(*f);
    f.flip();
    EXPECT_EQ(f->plane(), Plane(0, 0, -1, 2));
    // Whole records travel: normals and texture coordinates stay with their positions.
    EXPECT_EQ(f->vertex(0).position(), Vec3(0, 1, 2));
    EXPECT_EQ(f->vertex(0).nz, 3.0f);
    EXPECT_EQ(f->vertex(0).u, 0.5f);
    f.flip();
    EXPECT_EQ(f->plane().a, copy.plane().a);
    EXPECT_EQ(f->plane().d, copy.plane().d);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(f->vertex(i).x, copy.vertex(i).x);
        EXPECT_EQ(f->vertex(i).y, copy.vertex(i).y);
        EXPECT_EQ(f->vertex(i).nz, copy.vertex(i).nz);
        EXPECT_EQ(f->vertex(i).v, copy.vertex(i).v);
    }
}

TEST(FaceImpl, TransformCarriesPositionsNormalsAndPlane)
{
    Face f = Face::make(1, std::vector<Vertex>{Vertex({0, 0, 0}, {0, 0, 1}), Vertex({1, 0, 0}, {0, 0, 1}),
                                               Vertex({0, 1, 0}, {0, 0, 1})});
    MatrixPair pair = MatrixPair::scale(2, 2, 2);
    pair.compose(MatrixPair::rotationX(std::numbers::pi_v<float> / 2));
    pair.compose(MatrixPair::translation(0, 0, 5));
    f.transform(pair);
    // The normal is carried by the forward matrix and keeps the length it gets.
    EXPECT_NEAR(length(f->vertex(0).normal()), 2.0f, 1e-6f);
    // The plane matches the moved vertices and stays of unit length.
    Plane fromVertices;
    fromVertices.set(f->vertex(0).position(), f->vertex(1).position(), f->vertex(2).position());
    EXPECT_EQ(f->plane(), fromVertices);
    EXPECT_NEAR(length(f->plane().normal()), 1.0f, 1e-6f);
    for (const Vertex& v : f->vertices())
        EXPECT_EQ(f->plane().side(v.position()), math::ZERO);
}

// A mirror must not turn faces inside out: after it the winding still agrees
// with the carried plane, and vertex normals travel with their positions.
TEST(FaceImpl, MirrorKeepsWindingCounterClockwiseAroundTheNormal)
{
    const Vertex a({0, 0, 0}, {0, 0, 1}, 0.0f, 0.0f);
    const Vertex b({2, 0, 0}, {0, 0, 1}, 1.0f, 0.0f);
    const Vertex c({0, 1, 0}, {0, 0, 1}, 0.0f, 1.0f);
    const MatrixPair mirrors[] = {MatrixPair::scale(-1, 1, 1), MatrixPair::scale(1, 1, -2),
                                  MatrixPair::scale(-1, -1, -1)};
    for (const MatrixPair& pair : mirrors) {
        Face f = Face::make(0, std::vector<Vertex>{a, b, c});
        f.transform(pair);
        Plane fromVertices;
        fromVertices.set(f->vertex(0).position(), f->vertex(1).position(), f->vertex(2).position());
        EXPECT_EQ(f->plane(), fromVertices);
        EXPECT_EQ(f->plane().side(transformPoint(Vec3(0.5f, 0.25f, 1.0f), pair.forward)), math::POSITIVE);
        for (const Vertex& v : f->vertices()) {
            const Vertex* source = v.u == 1.0f ? &b : v.v == 1.0f ? &c : &a;
            EXPECT_EQ(v.position(), transformPoint(source->position(), pair.forward));
        }
    }
}

TEST(FaceImpl, ContainsPointOnTheBoundaryButNotJustOutside)
{
    const Face unit = face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    // Largest float offset the single-precision edge test still accepts.
    float t = math::EPSILON_FLOAT;
    while (-t < -math::EPSILON_FLOAT * (t + 1.0f))
        t = std::nextafter(t, 0.0f);
    while (!(-std::nextafter(t, 1.0f) < -math::EPSILON_FLOAT * (std::nextafter(t, 1.0f) + 1.0f)))
        t = std::nextafter(t, 1.0f);
    const float past = std::nextafter(t, 1.0f);

    EXPECT_TRUE(unit->containsPoint({0.5f, 0.5f, 0}));
    EXPECT_TRUE(unit->containsPoint({1, 1, 0}));       // a corner
    EXPECT_TRUE(unit->containsPoint({0, 0.5f, 0}));    // on the closing edge
    EXPECT_TRUE(unit->containsPoint({-t, 0.5f, 0}));   // at the tolerance outside it
    EXPECT_FALSE(unit->containsPoint({-past, 0.5f, 0})); // just past: outside the closing edge
    EXPECT_FALSE(unit->containsPoint({0.5f, 1.01f, 0}));
    EXPECT_TRUE(Face::make(0)->containsPoint({100, 100, 100}));
}

TEST(FaceImpl, ContainsNeedsTheSamePlaneAndAllVerticesInside)
{
    const Face big = face({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    const Face small = face({{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}});
    const Face overlapping = face({{3, 3, 0}, {5, 3, 0}, {5, 5, 0}, {3, 5, 0}});
    const Face flipped = face({{1, 2, 0}, {2, 2, 0}, {2, 1, 0}, {1, 1, 0}});
    const Face lifted = face({{1, 1, 1}, {2, 1, 1}, {2, 2, 1}, {1, 2, 1}});
    EXPECT_TRUE(big->contains(*small));
    EXPECT_FALSE(small->contains(*big));
    EXPECT_TRUE(big->contains(*big));
    EXPECT_FALSE(big->contains(*overlapping));
    EXPECT_FALSE(big->contains(*flipped)); // opposite orientation: planes differ
    EXPECT_FALSE(big->contains(*lifted));
    EXPECT_FALSE(big->contains(*face({{1, 1, 0}, {2, 1, 0}})));
}

TEST(FaceImpl, TriangulateAsAFan)
{
    const Face pentagon = face({{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 3, 0}, {-1, 1, 0}});
    std::vector<Triangle> tris(1); // appends after what is there
    pentagon->triangulate(tris);
    ASSERT_EQ(tris.size(), 4u);
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(tris[i].a.position(), pentagon->vertex(0).position());
        EXPECT_EQ(tris[i].b.position(), pentagon->vertex(i).position());
        EXPECT_EQ(tris[i].c.position(), pentagon->vertex(i + 1).position());
    }
    face({{0, 0, 0}, {1, 0, 0}})->triangulate(tris);
    EXPECT_EQ(tris.size(), 4u);
}

TEST(FaceImpl, TriangulatingManyFacesIntoOneListGrowsItGeometrically)
{
    // Faces are appended one by one to one mesh; the list must not be
    // reallocated for every face.
    const Face quad = face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    std::vector<Triangle> tris;
    int reallocations = 0;
    for (int i = 0; i < 2000; ++i) {
        const Triangle* before = tris.data();
        quad->triangulate(tris);
        if (tris.data() != before)
            ++reallocations;
    }
    ASSERT_EQ(tris.size(), 4000u);
    EXPECT_LT(reallocations, 40);
}

TEST(FaceImpl, NotANumberIsReportedNotACrash)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In the first three positions the plane cannot be made.
    EXPECT_THROW(face({{nan, 0, 0}, {1, 0, 0}, {0, 1, 0}}), std::runtime_error);

    const Face f = face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {nan, 0.5f, 0}});
    EXPECT_EQ(errorMessage([&] { f->planeside(Plane(0, 0, 1, 0)); }), "FaceImpl::planeside() : val != 0.0");
    EXPECT_NO_THROW(f->classify(X0));
    math::Sign side = math::ZERO;
    Face first;
    EXPECT_NO_THROW(f->split(Plane(1, 0, 0, -0.5f), side, first));
    EXPECT_NO_THROW(f->containsPoint({0.5f, 0.5f, 0}));
    EXPECT_NO_THROW(f->area());
}

// The one-call answer agrees with crosses and planeside for faces of every
// size (from a triangle to a disk of 64 corners, where the ball's disk test
// decides) against planes that pass clear of them, through them, along an
// edge and within the tolerance of a corner.
TEST(FaceImpl, SideUnlessCrossingAgreesWithCrossesAndPlaneside)
{
    std::vector<Face> faces{square(), face({{0, 0, 0}, {1, 1, 0}, {-1, 1, 0}})};
    for (const int n : {5, 40, 64}) {
        std::vector<Vertex> ring;
        for (int k = 0; k < n; ++k) {
            const double a = 2.0 * std::numbers::pi * k / n;
            ring.emplace_back(Vec3(static_cast<float>(std::cos(a)), 0.3f, static_cast<float>(std::sin(a))));
        }
        faces.push_back(Face::make(0, std::move(ring)));
    }
    std::vector<Plane> planes{X0, Y0, Y0.opposite(), Plane(0, 1, 0, -0.3f), Plane(0, 1, 0, -0.3f + 1e-7f)};
    for (int k = 0; k < 24; ++k) {
        const double a = 0.26 * k;
        const Vec3 n(static_cast<float>(std::cos(a) * 0.6), 0.8f, static_cast<float>(std::sin(a) * 0.6));
        for (const float d : {-2.0f, -1.05f, -0.3f, 0.0f, 0.2f, 0.999f, 1.0f, 3.0f})
            planes.emplace_back(n.x, n.y, n.z, d);
    }
    int crossings = 0;
    int sides = 0;
    for (const Face& f : faces) {
        for (const Plane& p : planes) {
            bool crossing = true;
            const math::Sign side = f->sideUnlessCrossing(p, crossing);
            EXPECT_EQ(crossing, f->crosses(p));
            if (!crossing) {
                EXPECT_EQ(side, f->planeside(p));
                ++sides;
            } else {
                ++crossings;
            }
        }
    }
    // Both kinds of answer were asked for.
    EXPECT_GT(crossings, 20);
    EXPECT_GT(sides, 20);
}
