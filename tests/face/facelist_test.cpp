/*
 * Exercises lists of shared face handles: filling and copying them, querying them through
 * predicates, planes, areas and bounds, and changing them in bulk. The cases rest on two rules. A
 * list holds handles, so copying it shares the polygons, and a later flip, move or retag must put
 * new faces into that list instead of altering shared ones. Adding a face takes it even with too
 * few vertices, while copying, assigning and appendValid filter such faces out. Handle
 * comparisons, reference counts and the number of live faces show whether a face was shared,
 * replaced or released.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "face/facelist.h"
#include "face/facetestutil.h"
#include "face/predicate.h"
#include "face/primitivefaces.h"
#include "math/matrixpair.h"

using facetest::face;
using facetest::listOf;

namespace {

// The corners run counter-clockwise seen from +Z, so the plane is (0, 0, 1, -z): z = 2 gives d =
// -2. Squares of the same z share the corner at x = y = 0, so a larger one covers a smaller one.
Face squareAt(float z, int faceid = 0, float size = 1)
{
    return face({{0, 0, z}, {size, 0, z}, {size, size, z}, {0, size, z}}, faceid);
}

// Two vertices make a face that can be built but is not valid and yields no triangles.
Face segment()
{
    return face({{0, 0, 0}, {1, 0, 0}});
}

const Bounds UNIT_BOX({0, 0, 0}, {1, 1, 1});

} // namespace

TEST(FaceList, CopyingDropsFacesWithFewerThanThreeVertices)
{
    FaceListImpl list;
    const Face a = squareAt(0);
    const Face b = squareAt(1);
    EXPECT_EQ(list.add(a), 0);
    EXPECT_EQ(list.add(segment()), 1); // add keeps whatever it is given
    EXPECT_EQ(list.add(Face::make(0)), 2);
    EXPECT_EQ(list.add(b), 3);
    ASSERT_EQ(list.size(), 4u);

    const FaceListImpl copy(list);
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[0], a); // handles are shared, not the polygons copied
    EXPECT_EQ(copy[1], b);
    // The count leaves out the first holder: a itself, list and copy make three handles, hence 2.
    EXPECT_EQ(a->refcount(), 2);
    EXPECT_EQ(copy.refcount(), 0);

    FaceListImpl appended;
    appended.add(squareAt(5));
    appended.appendValid(list);
    // One face was there already, and only two of the four in list have enough vertices.
    EXPECT_EQ(appended.size(), 3u);

    // A null handle is refused, whereas a face without vertices was accepted above.
    EXPECT_THROW(list.add(Face()), std::runtime_error);
}

TEST(FaceList, AssignReplacesTheContentAndSurvivesAliasing)
{
    FaceListImpl first = listOf({squareAt(0), segment()});
    FaceListImpl second = listOf({squareAt(1), squareAt(2)});
    FaceListImpl target = listOf({squareAt(9)});
    // The segment is dropped, so first gives one face and second gives two; the old content of
    // target does not count.
    target.assign(first, second);
    ASSERT_EQ(target.size(), 3u);
    EXPECT_EQ(target[0], first[0]);
    EXPECT_EQ(target[2], second[1]);

    target.assign(first);
    ASSERT_EQ(target.size(), 1u);
    EXPECT_EQ(target[0], first[0]);

    // Assigning a list to itself keeps its valid faces; appending it to
    // itself doubles them.
    first.assign(first);
    EXPECT_EQ(first.size(), 1u);
    // Source and destination are the same list, so it must not go on reading the faces it has just
    // appended.
    first.appendValid(first);
    EXPECT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], first[1]);
}

TEST(FaceList, HandlesShareListsAndReleaseTheirFaces)
{
    const int before = facetest::liveFaces();
    {
        FaceList list = FaceList::make();
        list.edit().add(squareAt(0));
        list.edit().add(squareAt(1));
        FaceList other = list;
        EXPECT_EQ(list->refcount(), 1);
        EXPECT_EQ(other.get(), list.get());
        EXPECT_THROW(list.edit(), std::runtime_error); // shared lists are not changed in place
        other.reset();
        EXPECT_EQ(list->refcount(), 0);
        EXPECT_TRUE(list.hasFaces());
        // The handles passed to add were temporaries, so the list alone keeps these two faces
        // alive.
        EXPECT_EQ(facetest::liveFaces(), before + 2);
    }
    EXPECT_EQ(facetest::liveFaces(), before);
    EXPECT_FALSE(FaceList().hasFaces());
    EXPECT_FALSE(FaceList::make().hasFaces());
}

TEST(FaceList, PlaneIsTheFirstFacesAndAnEmptyListFails)
{
    const FaceListImpl list = listOf({squareAt(2), squareAt(0)});
    // The face at z = 0 would give d = 0; -2 shows that the first face decides.
    EXPECT_EQ(list.plane(), Plane(0, 0, 1, -2));
    const FaceListImpl empty;
    try {
        empty.plane();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "FaceListImpl::plane(): FaceImpl list is empty.");
    }
}

TEST(FaceList, PredicatesOverTheFaces)
{
    const FaceListImpl empty;
    // Unlike std::all_of, all is false for an empty list, even with a predicate meant to accept
    // any face.
    EXPECT_FALSE(empty.all(anyFacePredicate()));
    EXPECT_FALSE(empty.any(anyFacePredicate()));
    EXPECT_FALSE(empty.anyValid());

    const EqualPredicateT<int> zero(0);
    const FaceRefIdPredicate idZero(zero);
    const FaceListImpl mixed = listOf({squareAt(0, 0), squareAt(1, -1)});
    EXPECT_FALSE(mixed.all(idZero));
    EXPECT_TRUE(mixed.any(idZero));
    EXPECT_TRUE(mixed.any(faceIdIsMinusOne()));
    EXPECT_TRUE(listOf({squareAt(0, 0), squareAt(1, 0)}).all(idZero));
    EXPECT_FALSE(listOf({segment(), Face::make(0)}).anyValid());
    EXPECT_TRUE(listOf({segment(), squareAt(0)}).anyValid());
    const Vertex a(0, 0, 0), b(1, 0, 0);
    // Three vertices but only two distinct corners. The plane is passed in because these collinear
    // positions could not produce one.
    const Face collapsed = Face::make(0, std::vector<Vertex>{a, b, a}, Plane(0, 0, 1, 0));
    EXPECT_FALSE(empty.anyUncollapsed());
    EXPECT_FALSE(listOf({collapsed, segment()}).anyUncollapsed());
    EXPECT_TRUE(listOf({collapsed, squareAt(0)}).anyUncollapsed());

    // appendValidIf keeps valid faces for which the predicate holds.
    FaceListImpl kept;
    // The first square fails the predicate, and the last face passes it but has only two vertices,
    // so just the square with id 3 remains.
    kept.appendValidIf(listOf({squareAt(0, -1), squareAt(1, 3), face({{0, 0, 0}, {1, 0, 0}}, 3)}),
                       faceIdIsNotMinusOne());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]->faceid(), 3);
}

TEST(FaceList, HasMixedIds)
{
    struct Case {
        std::vector<int> ids;
        bool mixed;
    };
    // The position of -1 matters: after a leading 5 it is passed over, so 5, -1, 5 is not mixed,
    // but a leading -1 followed by 5 is.
    const Case cases[] = {
        {{}, false},          {{5}, false},        {{5, -1, 5}, false},
        {{5, -1, 7}, true},   {{-1, 5}, true},     {{-1, -1, -1}, false},
    };
    for (const Case& c : cases) {
        FaceListImpl list;
        for (std::size_t i = 0; i < c.ids.size(); ++i)
            list.add(squareAt(static_cast<float>(i), c.ids[i]));
        EXPECT_EQ(list.hasMixedIds(), c.mixed) << ::testing::PrintToString(c.ids);
    }
}

TEST(FaceList, ClassifyCombinesTheFaces)
{
    const Plane z(0, 0, 1, -0.5f); // z = 0.5
    const Face below = squareAt(0);
    const Face above = squareAt(1);
    const Face on = squareAt(0.5f);
    const Face spanning = face({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}});
    EXPECT_EQ(FaceListImpl().classify(z), CLASS_EMPTY);
    EXPECT_EQ(listOf({above, on}).classify(z), CLASS_POSITIVE);
    // Faces in the plane do not sway the result, wherever they stand in the list.
    EXPECT_EQ(listOf({on, below, on}).classify(z), CLASS_NEGATIVE);
    EXPECT_EQ(listOf({on}).classify(z), CLASS_COPLANAR);
    // Neither face crosses the plane by itself; lying on opposite sides is enough to make the list
    // spanning.
    EXPECT_EQ(listOf({above, below}).classify(z), CLASS_SPANNING);
    EXPECT_EQ(listOf({on, spanning}).classify(z), CLASS_SPANNING);
}

TEST(FaceList, EqualAreas)
{
    EXPECT_TRUE(FaceListImpl().equalAreas());
    EXPECT_TRUE(listOf({squareAt(0)}).equalAreas());
    EXPECT_TRUE(boxFaces(UNIT_BOX, 0)->equalAreas());
    // Two sides of this box have area 1 and the other four have area 2.
    EXPECT_FALSE(boxFaces(Bounds({0, 0, 0}, {1, 1, 2}), 0)->equalAreas());

    // Within the tolerance scaled by the first area (|A| + 1), and not beyond.
    const float side = 10;
    const float area = side * side;
    // With a first area of 100 the permitted difference is 101 epsilons; the two sides are roots
    // of areas 50.5 and 303 epsilons larger.
    const float within = std::sqrt(area + 0.5f * math::EPSILON_FLOAT * (area + 1));
    const float beyond = std::sqrt(area + 3.0f * math::EPSILON_FLOAT * (area + 1));
    EXPECT_TRUE(listOf({squareAt(0, 0, side), squareAt(1, 0, within)}).equalAreas());
    EXPECT_FALSE(listOf({squareAt(0, 0, side), squareAt(1, 0, beyond)}).equalAreas());
}

TEST(FaceList, BoundsOfAllFaces)
{
    EXPECT_TRUE(FaceListImpl().bounds().isEmpty());
    const Bounds b = listOf({squareAt(-1), face({{3, -2, 0}, {4, 0, 0}, {3, 0, 5}})}).bounds();
    // The square supplies x and z of the minimum and the triangle its y; for the maximum it is the
    // other way round.
    EXPECT_EQ(b.min, Vec3(0, -2, -1));
    EXPECT_EQ(b.max, Vec3(4, 1, 5));
}

TEST(FaceList, BulkChangesNeverTouchFacesOfOtherLists)
{
    const FaceListImpl original = listOf({squareAt(0, 4), squareAt(1, 4)});
    const Plane plane0 = original[0]->plane();

    FaceListImpl flipped(original);
    flipped.flip();
    EXPECT_EQ(original[0]->plane(), plane0);
    EXPECT_EQ(flipped[0]->plane(), plane0.opposite());
    EXPECT_NE(flipped[0], original[0]);

    FaceListImpl moved(original);
    moved.transform(MatrixPair::translation(0, 0, 3));
    EXPECT_EQ(original[1]->vertex(0).z, 1.0f);
    EXPECT_EQ(moved[1]->vertex(0).z, 4.0f);
    // Moving from z = 1 to z = 4 takes d from -1 to -4, so the plane is carried along with the
    // vertices.
    EXPECT_EQ(moved[1]->plane(), Plane(0, 0, 1, -4));

    // Retagging with the id the faces already carry makes no copies.
    FaceListImpl same(original);
    same.setFaceIds(4);
    EXPECT_EQ(same[0], original[0]);
    EXPECT_EQ(same[1], original[1]);
    FaceListImpl retagged(original);
    retagged.setFaceIds(0);
    EXPECT_EQ(retagged[0]->faceid(), 0);
    EXPECT_EQ(original[0]->faceid(), 4);
    EXPECT_EQ(original[0]->refcount(), 1); // held by original and same only
}

TEST(FaceList, MarkContainedTagsHiddenFacesOnly)
{
    const Face big = squareAt(0, 0, 4);
    const Face inner = squareAt(0, 0, 1);
    const Face twin = squareAt(0, 0, 4);
    const Face elsewhere = squareAt(1, 0, 1);
    FaceListImpl list = listOf({inner, big, twin, elsewhere});
    // big and twin contain each other, so order decides: big tags twin first, and a tagged face no
    // longer acts as a container, which leaves big untagged.
    list.markContained(-1);
    EXPECT_EQ(list[0]->faceid(), -1); // inside big
    EXPECT_EQ(list[1]->faceid(), 0);  // the first of two equal polygons stays
    EXPECT_EQ(list[2]->faceid(), -1); // and marks the second
    EXPECT_EQ(list[3]->faceid(), 0);  // another plane
    // The faces themselves were not changed: the list holds private copies.
    EXPECT_EQ(inner->faceid(), 0);
    EXPECT_EQ(twin->faceid(), 0);
    EXPECT_EQ(list[1], big);

    // A face that already carries the id is neither a container nor copied again.
    const Face preTagged = squareAt(0, -1, 1);
    // big covers both other squares, but preTagged already has the id and keeps its handle; only
    // the last one is replaced by a tagged copy.
    FaceListImpl tagged = listOf({big, preTagged, squareAt(0, 0, 2)});
    tagged.markContained(-1);
    EXPECT_EQ(tagged[1], preTagged);
    EXPECT_EQ(tagged[2]->faceid(), -1);

    // Two identical squares: only the second is tagged.
    FaceListImpl pair = listOf({squareAt(0), squareAt(0)});
    pair.markContained(-1);
    EXPECT_EQ(pair[0]->faceid(), 0);
    EXPECT_EQ(pair[1]->faceid(), -1);
}

TEST(FaceList, TriangulateWithAndWithoutFilter)
{
    const FaceListImpl list = listOf({squareAt(0, 0), squareAt(1, -1), segment(),
                                      face({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0)});
    std::vector<Triangle> all;
    list.triangulate(all);
    // Each square gives two triangles, the segment none and the triangle one. The filter below
    // removes the square with id -1, leaving three.
    EXPECT_EQ(all.size(), 5u);
    std::vector<Triangle> kept;
    list.triangulate(faceIdDiffersFromMinusOne(), kept);
    ASSERT_EQ(kept.size(), 3u);
    // Fans start at vertex 0, so the first triangle of the square ends at its third corner; list
    // order puts the lone triangle last.
    EXPECT_EQ(kept[0].c.position(), Vec3(1, 1, 0));
    EXPECT_EQ(kept[2].c.position(), Vec3(0, 1, 0));
}

TEST(FaceList, NoFaceOutlivesItsLists)
{
    // Comparing with a count taken beforehand keeps the check independent of faces alive
    // elsewhere.
    const int before = facetest::liveFaces();
    {
        FaceList box = boxFaces(UNIT_BOX, 0);
        FaceListImpl copy(*box);
        copy.flip();
        copy.setFaceIds(3);
        copy.markContained(-1);
        FaceListImpl neg, pos, par, opp;
        // The plane x = 0.5 cuts four of the six box sides and passes clear of the two at x = 0
        // and x = 1.
        copy.splitByPlane(Plane(1, 0, 0, -0.5f), neg, pos, par, opp);
        EXPECT_GT(facetest::liveFaces(), before);
    }
    EXPECT_EQ(facetest::liveFaces(), before);
}
