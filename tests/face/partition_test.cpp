#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include <stdexcept>

#include "face/facetestutil.h"
#include "face/partition.h"
#include "face/primitivefaces.h"
#include "util/parallelwork.h"

using facetest::face;
using facetest::listOf;

namespace {

FaceList unitCube()
{
    return boxFaces(Bounds({0, 0, 0}, {1, 1, 1}), 0);
}

// Unit square in the plane z = h, facing +Z (up) or -Z.
Face squareAt(float h, bool up = true, float x0 = 0, float x1 = 1)
{
    if (up)
        return face({{x0, 0, h}, {x1, 0, h}, {x1, 1, h}, {x0, 1, h}});
    return face({{x0, 1, h}, {x1, 1, h}, {x1, 0, h}, {x0, 0, h}});
}

FaceList listHandle(std::initializer_list<Face> faces)
{
    FaceList list = FaceList::make();
    for (const Face& f : faces)
        list.edit().add(f);
    return list;
}

struct Split {
    FaceListImpl negative, positive, parallel, opposite;
    int cut = 0;
};

Split splitOf(const FaceListImpl& list, const Plane& plane)
{
    Split s;
    s.cut = list.splitByPlane(plane, s.negative, s.positive, s.parallel, s.opposite);
    return s;
}

const Plane Z0(0, 0, 1, 0);
const Plane Z1(0, 0, 1, -1);

} // namespace

TEST(SplitByPlane, CubeByAMiddlePlane)
{
    const FaceList cube = unitCube();
    const Split s = splitOf(*cube, Plane(1, 0, 0, -0.5f));
    EXPECT_EQ(s.cut, 4);
    ASSERT_EQ(s.negative.size(), 5u);
    ASSERT_EQ(s.positive.size(), 5u);
    EXPECT_TRUE(s.parallel.empty());
    EXPECT_TRUE(s.opposite.empty());
    // The x = 0 face goes behind, whole and shared; the x = 1 face in front.
    EXPECT_EQ(s.negative[0], (*cube)[0]);
    EXPECT_EQ(s.positive[0], (*cube)[1]);
    // Pieces follow the input order and lie wholly on their side.
    for (const Face& f : s.negative)
        EXPECT_EQ(f->classify(Plane(1, 0, 0, -0.5f)), CLASS_NEGATIVE);
    for (const Face& f : s.positive)
        EXPECT_EQ(f->classify(Plane(1, 0, 0, -0.5f)), CLASS_POSITIVE);
    EXPECT_EQ(s.negative[1]->plane(), (*cube)[2]->plane());
    // The cut surface encloses the two halves: the areas add up.
    float area = 0;
    for (const Face& f : s.negative)
        area += f->area();
    EXPECT_FLOAT_EQ(area, 3.0f); // 1 + 4 x 0.5
}

// The taking split hands the very handles on: the same outputs as the
// sharing split, only the cut faces left in the source, and no extra holder
// of any face.
TEST(SplitByPlane, TakingSplitMovesTheSameFaces)
{
    const Plane planes[] = {Plane(1, 0, 0, -0.5f), Plane(0, 1, 0, -1), Plane(0, 0, 1, 0), Plane(1, 1, 0, -0.7f)};
    for (const Plane& plane : planes) {
        SCOPED_TRACE(plane.d);
        const FaceList cube = unitCube();
        const Split copied = splitOf(*cube, plane);

        FaceListImpl owned;
        for (const Face& f : *cube)
            owned.add(Face(f->clone()));
        std::vector<const FaceImpl*> before;
        for (const Face& f : owned)
            before.push_back(f.get());
        Split moved;
        moved.cut = owned.splitByPlaneTaking(plane, moved.negative, moved.positive, moved.parallel, moved.opposite);
        std::size_t left = 0;
        for (const Face& f : owned)
            left += f ? 1 : 0;
        EXPECT_EQ(left, static_cast<std::size_t>(moved.cut));
        EXPECT_EQ(moved.cut, copied.cut);
        const std::pair<const FaceListImpl*, const FaceListImpl*> lists[] = {
            {&moved.negative, &copied.negative},
            {&moved.positive, &copied.positive},
            {&moved.parallel, &copied.parallel},
            {&moved.opposite, &copied.opposite},
        };
        for (const auto& [m, c] : lists) {
            ASSERT_EQ(m->size(), c->size());
            for (std::size_t i = 0; i < m->size(); ++i) {
                EXPECT_EQ((*m)[i]->vertices(), (*c)[i]->vertices());
                EXPECT_EQ((*m)[i]->refcount(), 0); // the output is its only holder
                // A face that was not cut is the input's own object.
                if (std::find(cube->begin(), cube->end(), (*c)[i]) != cube->end()) {
                    EXPECT_NE(std::find(before.begin(), before.end(), (*m)[i].get()), before.end());
                }
            }
        }
    }
}

TEST(SplitByPlane, CoplanarFacesGoByTheirNormal)
{
    const FaceList cube = unitCube();
    const Face& top = (*cube)[3]; // plane (0, 1, 0, -1)
    const Split same = splitOf(*cube, top->plane());
    ASSERT_EQ(same.parallel.size(), 1u);
    EXPECT_EQ(same.parallel[0], top);
    EXPECT_TRUE(same.opposite.empty());
    EXPECT_EQ(same.negative.size(), 5u);
    EXPECT_EQ(same.cut, 0);

    const Split flipped = splitOf(*cube, top->plane().opposite());
    ASSERT_EQ(flipped.opposite.size(), 1u);
    EXPECT_EQ(flipped.opposite[0], top);
    EXPECT_EQ(flipped.positive.size(), 5u);

    // Only the normals decide, not the offsets: a face whose stored plane is
    // elsewhere but whose vertices lie in the cutting plane is parallel.
    const Face elsewhere = Face::make(0, std::vector<Vertex>{Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)},
                                      Plane(0, 0, 1, -3));
    EXPECT_EQ(splitOf(listOf({elsewhere}), Z0).parallel.size(), 1u);

    // Faces at the tolerance above or below the plane lie in it (only the
    // normals decide between parallel and opposite); just past it they do not.
    const float t = facetest::signBoundary();
    const Split near = splitOf(listOf({squareAt(t), squareAt(-t, false)}), Z0);
    EXPECT_EQ(near.parallel.size(), 1u);
    EXPECT_EQ(near.opposite.size(), 1u);
    const float past = std::nextafter(t, 1.0f);
    const Split beyond = splitOf(listOf({squareAt(past), squareAt(-past, false)}), Z0);
    EXPECT_EQ(beyond.positive.size(), 1u);
    EXPECT_EQ(beyond.negative.size(), 1u);
}

// Far from the origin float rounding leaves a quadrilateral's fourth corner
// further from the plane of the first three than the tolerance; split by its
// own plane the face must still stay whole in the parallel list.
TEST(SplitByPlane, FaceSplitByItsOwnPlaneStaysParallelDespiteRounding)
{
    const Face bent = face({{400, 0, 0}, {401, 0, 0}, {401, 1, 0}, {400, 1, 3e-5f}});
    ASSERT_NE(bent->planeside(bent->plane()), math::ZERO);
    const Face below = face({{400, 0, -1}, {401, 0, -1}, {401, 1, -1}});
    const Split s = splitOf(listOf({below, bent}), bent->plane());
    ASSERT_EQ(s.parallel.size(), 1u);
    EXPECT_EQ(s.parallel[0], bent);
    EXPECT_EQ(s.negative.size(), 1u);
    EXPECT_TRUE(s.positive.empty());
    EXPECT_EQ(s.cut, 0);
}

TEST(SplitByPlane, TouchingAndUncuttableFaces)
{
    // A face touching the plane with an edge goes to the side of its other vertices.
    const Face wall = face({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}});
    Split s = splitOf(listOf({wall}), Z0);
    EXPECT_EQ(s.cut, 0);
    ASSERT_EQ(s.positive.size(), 1u);
    EXPECT_EQ(s.positive[0], wall);

    // A spanning face that cannot be cut goes by majority; on a tie it is
    // taken as coplanar and, its normal differing, lands in opposite.
    const Plane cut(1, 0, 0, -100);
    const Face sliver = face({{99.9999f, 0, 0}, {101, 0, 0}, {101, 0, 1}});
    s = splitOf(listOf({sliver}), cut);
    EXPECT_EQ(s.cut, 0);
    EXPECT_EQ(s.positive.size(), 1u);

    // The lists are cleared first, and an output may be the input itself.
    FaceListImpl list = listOf({squareAt(0.5f), squareAt(2)});
    FaceListImpl positive = listOf({squareAt(7)});
    FaceListImpl parallel, opposite;
    list.splitByPlane(Z1, list, positive, parallel, opposite);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->vertex(0).z, 0.5f);
    ASSERT_EQ(positive.size(), 1u);
    EXPECT_EQ(positive[0]->vertex(0).z, 2.0f);
}

TEST(ClassifyFaces, FirstMatchingTestDecides)
{
    const Face up = squareAt(0);
    const Face down = squareAt(0, false);
    const Face above = squareAt(2);
    const Face below = squareAt(-2);
    // Touches z = 0 with a vertex, otherwise above it.
    const Face touching = face({{0, 0, 0}, {1, 0, 1}, {0, 1, 1}});
    struct Case {
        const char* name;
        FaceList list;
        PartitionSide side;
    };
    const Case cases[] = {
        {"null", FaceList(), PART_EMPTY},
        {"empty", FaceList::make(), PART_EMPTY},
        {"same", listHandle({above, up}), PART_SAME},
        {"opposite", listHandle({down, up}), PART_OPPOSITE},
        {"touching first", listHandle({touching, above, above}), PART_SPANNING},
        {"above", listHandle({above, above}), PART_POSITIVE},
        {"below", listHandle({below}), PART_NEGATIVE},
        {"both sides", listHandle({above, below}), PART_SPANNING},
    };
    for (const Case& c : cases)
        EXPECT_EQ(classifyFaces(Z0, c.list), c.side) << c.name;
}

TEST(Partition, PlaneComesFromTheFaces)
{
    Partition p(Plane(1, 0, 0, 0));
    EXPECT_EQ(p.plane(), Plane(1, 0, 0, 0)); // no faces: the stored plane

    // Only an opposite face with plane (0, 0, 1, -2): its opposite.
    p.setOpposite(listHandle({squareAt(2)}));
    EXPECT_EQ(p.plane(), Plane(0, 0, -1, 2));
    EXPECT_EQ(p.storedPlane(), Plane(0, 0, -1, 2)); // refreshed

    p.setParallel(listHandle({squareAt(3, false)}));
    EXPECT_EQ(p.plane(), Plane(0, 0, -1, 3));

    // Copies share the lists.
    const Partition copy = p;
    EXPECT_EQ(copy.parallel(), p.parallel());
    EXPECT_EQ(p.parallel()->refcount(), 1);
}

TEST(Partition, ClassifyAgainstAPlane)
{
    Partition opposites(Plane(), FaceList(), listHandle({squareAt(2, false)}));
    // Its plane is z = 2 facing up; the faces are above z = 0, and the side
    // is swapped because they are opposite faces.
    EXPECT_EQ(opposites.classify(Z0), PART_NEGATIVE);
    EXPECT_EQ(opposites.classify(Plane(0, 0, 1, -2)), PART_SAME);
    EXPECT_EQ(opposites.classify(Plane(0, 0, -1, 2)), PART_OPPOSITE);

    Partition both(Plane(), listHandle({squareAt(2, true, 0, 1)}), listHandle({squareAt(2, false, 2, 3)}));
    // Between the two faces: the opposite list only counts when it spans, so
    // the parallel face's side is the answer.
    const Plane x(1, 0, 0, -1.5f);
    EXPECT_EQ(both.classify(x), PART_NEGATIVE);
    EXPECT_EQ(both.classify(Plane(1, 0, 0, 5)), PART_POSITIVE);
    const Plane crossing(1, 0, 0, -2.5f); // cuts the opposite face
    EXPECT_EQ(both.classify(crossing), PART_SPANNING);

    // Without faces only the stored plane can match.
    EXPECT_EQ(Partition(Z0).classify(Z1), PART_EMPTY);
    EXPECT_EQ(Partition(Z0).classify(Z0), PART_SAME);
    EXPECT_EQ(Partition(Z0).classify(Plane(0, 0, -1, 0)), PART_OPPOSITE);
}

TEST(Partition, RelateTwoPartitions)
{
    const Partition low(Plane(), listHandle({squareAt(0)}));
    const Partition high(Plane(), listHandle({squareAt(1)}));
    const Partition lowDown(Plane(), listHandle({squareAt(0, false)}));
    const Partition wall(Plane(), listHandle({face({{0.5f, -1, -1}, {0.5f, 2, -1}, {0.5f, 2, 2}, {0.5f, -1, 2}})}));
    const Partition sideWall(Plane(), listHandle({face({{5, -1, 1}, {5, 2, 1}, {5, 2, 2}, {5, -1, 2}})}));
    const Partition emptyLow(Z0);
    const Partition emptyHigh(Z1);
    struct Case {
        const char* name;
        const Partition& x;
        const Partition& y;
        PartitionRelation rel;
    };
    const Case cases[] = {
        // y in front of x's plane, x behind y's plane.
        {"stacked", low, high, REL_POSITIVE_NEGATIVE},
        {"stacked reversed", high, low, REL_NEGATIVE_POSITIVE},
        {"same", low, low, REL_SAME},
        {"opposite", low, lowDown, REL_OPPOSITE},
        {"cut", low, wall, REL_CROSSING},
        {"beside", high, sideWall, REL_CROSSING}, // sideWall touches z = 1
        {"other empty", low, emptyHigh, REL_CROSSING},
        {"this empty", emptyLow, high, REL_CROSSING},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.x.relate(c.y), c.rel) << c.name;

    // Both behind each other: two faces facing away from each other.
    const Partition leftOut(Plane(), listHandle({face({{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}})}));  // x = 0, normal -X
    const Partition rightOut(Plane(), listHandle({face({{2, 0, 1}, {2, 0, 0}, {2, 1, 0}, {2, 1, 1}})})); // x = 2, normal +X
    EXPECT_EQ(leftOut.relate(rightOut), REL_NEGATIVE_NEGATIVE);
    // Both in front: facing each other.
    const Partition leftIn(Plane(), listHandle({face({{0, 0, 1}, {0, 0, 0}, {0, 1, 0}, {0, 1, 1}})}));
    const Partition rightIn(Plane(), listHandle({face({{2, 0, 0}, {2, 0, 1}, {2, 1, 1}, {2, 1, 0}})}));
    EXPECT_EQ(leftIn.relate(rightIn), REL_POSITIVE_POSITIVE);
}

TEST(Partition, SplitCutsBothListsAndKeepsThePlane)
{
    const Partition p(Plane(), listHandle({squareAt(1, true, 0, 2)}), listHandle({squareAt(1, false, 0, 2)}));
    Partition negative(Z0), positive(Z0);
    p.split(Plane(1, 0, 0, -1), negative, positive); // x = 1 cuts both
    EXPECT_EQ(negative.storedPlane(), Z1);
    EXPECT_EQ(positive.storedPlane(), Z1);
    ASSERT_TRUE(negative.parallel().hasFaces());
    ASSERT_TRUE(negative.opposite().hasFaces());
    EXPECT_FLOAT_EQ(negative.parallel()->front()->area(), 1.0f);
    EXPECT_FLOAT_EQ(positive.opposite()->front()->area(), 1.0f);
    EXPECT_EQ(negative.parallel()->front()->bounds().max.x, 1.0f);
    EXPECT_EQ(positive.parallel()->front()->bounds().min.x, 1.0f);
    // The source is unchanged.
    EXPECT_EQ(p.parallel()->front()->size(), 4u);
    EXPECT_FLOAT_EQ(p.parallel()->front()->area(), 2.0f);

    // A side the faces do not reach gets an empty list, set all the same.
    Partition n2(Z0), p2(Z0);
    p.split(Plane(1, 0, 0, 5), n2, p2);
    ASSERT_FALSE(n2.parallel().isNull());
    EXPECT_TRUE(n2.parallel()->empty());
    EXPECT_EQ(p2.parallel()->size(), 1u);
}

TEST(Partition, SplitByItsOwnPlaneFails)
{
    const Partition p(Plane(), listHandle({squareAt(1)}));
    for (const Plane& q : {Z1, Plane(0, 0, -1, 1)}) {
        Partition negative, positive;
        try {
            p.split(q, negative, positive);
            FAIL() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "sdiscard & odiscard should be empty");
        }
        EXPECT_TRUE(negative.parallel().isNull()); // targets left unset
    }
    // Nothing to cut: nothing happens.
    Partition n, q;
    partitionFaces(FaceList(), Z0, n, q, true);
    partitionFaces(FaceList::make(), Z0, n, q, false);
    EXPECT_TRUE(n.parallel().isNull());
    EXPECT_TRUE(q.opposite().isNull());
}

// A face shrunk to a point, or a sliver along the cutting line, lies in the
// cutting plane within tolerance though its own plane crosses it. Such a face
// is kept, on the side its corners lean to, instead of failing the split.
TEST(Partition, DegenerateFaceInTheCuttingPlaneGoesToTheSideItLeansTo)
{
    const Plane cut(1, 0, 0, -1); // x = 1
    struct Case {
        const char* name;
        std::vector<Vertex> corners;
        bool negative;
    } cases[] = {
        {"point on the plane", {Vertex(Vec3(1, 0.5f, 0)), Vertex(Vec3(1, 0.5f, 0)), Vertex(Vec3(1, 0.5f, 0))}, false},
        {"sliver leaning behind",
         {Vertex(Vec3(1 - 2e-6f, 0, 0)), Vertex(Vec3(1 - 1e-6f, 1, 0)), Vertex(Vec3(1 - 3e-6f, 0.5f, 0))},
         true},
        {"sliver leaning in front",
         {Vertex(Vec3(1 + 2e-6f, 0, 0)), Vertex(Vec3(1 + 1e-6f, 1, 0)), Vertex(Vec3(1 + 3e-6f, 0.5f, 0))},
         false},
    };
    for (const Case& c : cases) {
        for (const bool parallel : {true, false}) {
            const Face square = squareAt(0, parallel, 0, 2);
            const Face degenerate = Face::make(0, c.corners, parallel ? Z0 : Z0.opposite());
            const FaceList list = listHandle({square, degenerate});
            const Partition p = parallel ? Partition(Plane(), list) : Partition(Plane(), FaceList(), list);
            Partition negative, positive;
            ASSERT_NO_THROW(p.split(cut, negative, positive)) << c.name;
            const FaceList& behind = parallel ? negative.parallel() : negative.opposite();
            const FaceList& inFront = parallel ? positive.parallel() : positive.opposite();
            ASSERT_TRUE(behind.hasFaces() && inFront.hasFaces()) << c.name;
            // The square is cut in two; the degenerate face joins one half.
            EXPECT_EQ(behind->size() + inFront->size(), 3u) << c.name;
            const FaceList& joined = c.negative ? behind : inFront;
            EXPECT_EQ(joined->size(), 2u) << c.name << (parallel ? " parallel" : " opposite");
            EXPECT_TRUE(std::any_of(joined->begin(), joined->end(),
                                    [&](const Face& f) { return f.get() == degenerate.get(); }))
                << c.name;
        }
    }
}

TEST(Partition, SplitMutualCutsTheOtherFirst)
{
    const Partition floor(Plane(), listHandle({face({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}})}));
    const Partition wall(Plane(), listHandle({face({{0, -1, -1}, {0, 1, -1}, {0, 1, 1}, {0, -1, 1}})}));
    Partition fn, fp, wn, wp;
    floor.splitMutual(wall, fn, fp, wn, wp);
    // The wall (x = 0) is cut by the floor's plane z = 0.
    EXPECT_EQ(wn.storedPlane(), wall.plane());
    EXPECT_EQ(fn.storedPlane(), floor.plane());
    EXPECT_LE(wn.parallel()->front()->bounds().max.z, 0.0f);
    EXPECT_GE(wp.parallel()->front()->bounds().min.z, 0.0f);
    // The floor is cut by the wall's plane.
    const Plane wallPlane = wall.plane();
    EXPECT_EQ(fn.parallel()->front()->classify(wallPlane), CLASS_NEGATIVE);
    EXPECT_EQ(fp.parallel()->front()->classify(wallPlane), CLASS_POSITIVE);
}

TEST(PartitionSide, SwapAndCodes)
{
    EXPECT_EQ(swappedSide(PART_NEGATIVE), PART_POSITIVE);
    EXPECT_EQ(swappedSide(PART_POSITIVE), PART_NEGATIVE);
    EXPECT_EQ(swappedSide(PART_SAME), PART_OPPOSITE);
    EXPECT_EQ(swappedSide(PART_OPPOSITE), PART_SAME);
    EXPECT_EQ(swappedSide(PART_SPANNING), PART_SPANNING);
    EXPECT_EQ(swappedSide(PART_EMPTY), PART_EMPTY);
    // The numeric values are relied on elsewhere.
    EXPECT_EQ(static_cast<int>(PART_EMPTY), 5);
    EXPECT_EQ(static_cast<int>(REL_CROSSING), 6);
    EXPECT_EQ(static_cast<int>(REL_NEGATIVE_POSITIVE), 3);
    EXPECT_EQ(static_cast<int>(CLASS_EMPTY), 4);
}

namespace {

// A long list of every kind of face for a split by z = 0: squares above and
// below, squares cut by it, and squares in it facing up and down, mixed.
FaceListImpl longMixedList(int n)
{
    FaceListImpl list;
    for (int i = 0; i < n; ++i) {
        const float x = float(i % 97);
        switch (i % 5) {
        case 0: list.add(squareAt(1.0f + float(i % 7), true, x, x + 1)); break;
        case 1: list.add(squareAt(-1.0f - float(i % 3), i % 2 == 0, x, x + 1)); break;
        case 2: list.add(face({{x, 0, -1}, {x + 1, 0, -1}, {x + 1, 0, 1}, {x, 0, 1}})); break;
        case 3: list.add(squareAt(0.0f, true, x, x + 1)); break;
        default: list.add(squareAt(0.0f, false, x, x + 1)); break;
        }
    }
    return list;
}

struct FourLists {
    FaceListImpl negative, positive, parallel, opposite;
    int cut = 0;
};

// Whole faces must be the very same objects, cut ones equal pieces, in order.
void expectSameLists(const FaceListImpl& a, const FaceListImpl& b, bool sameObjects)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_TRUE(facetest::samePositions(facetest::positions(*a[i]), facetest::positions(*b[i]))) << i;
        if (sameObjects) {
            ASSERT_EQ(a[i].get(), b[i].get()) << i;
        }
    }
}

} // namespace

// A list long enough to be split in blocks on several threads gives the same
// four lists, in the same order, as the split on one thread.
TEST(SplitByPlane, LongListsSplitInBlocksAsOnOneThread)
{
    const Plane z0(0, 0, 1, 0);
    for (const int n : {8191, 8192, 20000, 2048 * 7 + 5}) {
        const FaceListImpl list = longMixedList(n);
        FourLists one;
        FourLists all;
        {
            const ThreadLimit single(1);
            one.cut = list.splitByPlane(z0, one.negative, one.positive, one.parallel, one.opposite);
        }
        all.cut = list.splitByPlane(z0, all.negative, all.positive, all.parallel, all.opposite);
        EXPECT_EQ(one.cut, all.cut);
        EXPECT_EQ(one.cut, (n + 2) / 5);
        expectSameLists(one.negative, all.negative, false);
        expectSameLists(one.positive, all.positive, false);
        expectSameLists(one.parallel, all.parallel, true);
        expectSameLists(one.opposite, all.opposite, true);
        EXPECT_EQ(one.parallel.size() + one.opposite.size(), std::size_t(2 * n / 5 + (n % 5 > 3 ? 1 : 0)));

        // The taking split moves the same faces into the same places.
        FaceListImpl taken(list);
        FourLists moved;
        moved.cut = taken.splitByPlaneTaking(z0, moved.negative, moved.positive, moved.parallel, moved.opposite);
        EXPECT_EQ(moved.cut, one.cut);
        expectSameLists(one.negative, moved.negative, false);
        expectSameLists(one.positive, moved.positive, false);
        expectSameLists(one.parallel, moved.parallel, true);
        expectSameLists(one.opposite, moved.opposite, true);
    }
}
