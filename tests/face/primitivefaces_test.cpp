#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <numbers>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "face/facetestutil.h"
#include "face/primitivefaces.h"
#include "support/facesurface.h"
#include "util/parallelwork.h"

using geometrycheck::enclosedVolume;

namespace {

constexpr double PI = std::numbers::pi;

// Positions on a 1e-4 grid: the seam of a round shape has its first and last
// angle (-pi/2 and 3 pi/2) a rounding error apart.
using GridKey = std::tuple<long, long, long>;
GridKey gridKey(const Vec3& p)
{
    return {std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4)};
}

// Every edge between distinct positions is used exactly once in each direction.
bool isClosed(const FaceListImpl& list)
{
    std::map<std::pair<GridKey, GridKey>, int> edges;
    for (const Face& f : list) {
        const auto& v = f->vertices();
        for (std::size_t i = 0; i < v.size(); ++i) {
            const GridKey a = gridKey(v[i].position());
            const GridKey b = gridKey(v[(i + 1) % v.size()].position());
            if (a != b)
                ++edges[{a, b}];
        }
    }
    if (edges.empty())
        return false;
    for (const auto& [edge, count] : edges) {
        const auto back = edges.find({edge.second, edge.first});
        if (count != 1 || back == edges.end() || back->second != 1)
            return false;
    }
    return true;
}

// Convex and outward: no vertex of the solid lies in front of any face, and
// every face's plane is the one of its own first three positions.
bool isConvexOutward(const FaceListImpl& list)
{
    for (const Face& f : list) {
        Plane own;
        own.set(f->vertex(0).position(), f->vertex(1).position(), f->vertex(2).position());
        if (!(own == f->plane()))
            return false;
        for (const Face& g : list)
            for (const Vertex& v : g->vertices())
                if (f->plane().distance(v.position()) > 1e-5)
                    return false;
    }
    return true;
}

bool allTagged(const FaceListImpl& list, int faceid)
{
    for (const Face& f : list)
        if (f->faceid() != faceid)
            return false;
    return !list.empty();
}

// Area of the regular polygon the builders put on a circle of radius r.
double polygonArea(double r, int n)
{
    return 0.5 * n * r * r * std::sin(2 * PI / n);
}

std::size_t countWithVertices(const FaceListImpl& list, std::size_t n)
{
    std::size_t count = 0;
    for (const Face& f : list)
        count += f->size() == n ? 1 : 0;
    return count;
}

} // namespace

TEST(BoxFaces, SixOutwardFacesInOrder)
{
    const FaceList unit = boxFaces(Bounds({0, 0, 0}, {1, 1, 1}), 0);
    ASSERT_EQ(unit->size(), 6u);
    const Plane planes[6] = {{-1, 0, 0, 0}, {1, 0, 0, -1}, {0, -1, 0, 0},
                             {0, 1, 0, -1}, {0, 0, -1, 0}, {0, 0, 1, -1}};
    for (int k = 0; k < 6; ++k) {
        const FaceImpl& f = *(*unit)[k];
        EXPECT_EQ(f.plane(), planes[k]) << k;
        ASSERT_EQ(f.size(), 4u);
        for (const Vertex& v : f.vertices()) {
            EXPECT_EQ(v.normal(), f.plane().normal()) << k;
            EXPECT_EQ(v.u, 0.0f);
            EXPECT_EQ(v.v, 0.0f);
        }
    }
    // The corner order of the first face: LLL, LLH, LHH, LHL.
    EXPECT_TRUE(facetest::samePositions(facetest::positions(*(*unit)[0]),
                                        {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}));

    const FaceList box = boxFaces(Bounds({1, -1, 0}, {3, 2, 5}), 9);
    EXPECT_TRUE(isClosed(*box));
    EXPECT_TRUE(isConvexOutward(*box));
    EXPECT_NEAR(enclosedVolume(*box), 30.0, 1e-4);
    EXPECT_TRUE(allTagged(*box, 9));

    EXPECT_THROW(boxFaces(Bounds({0, 0, 0}, {1, 0, 1}), 0), std::runtime_error);
}

TEST(PyramidAndWedgeFaces, ClosedOutwardSolids)
{
    const Bounds unit({0, 0, 0}, {1, 1, 1});
    const FaceList pyramid = pyramidFaces(unit, 4);
    ASSERT_EQ(pyramid->size(), 5u);
    EXPECT_EQ((*pyramid)[1]->vertex(0).position(), Vec3(0.5f, 1, 0.5f)); // the apex
    EXPECT_EQ((*pyramid)[0]->plane(), Plane(0, -1, 0, 0));
    EXPECT_EQ((*pyramid)[1]->vertex(0).normal(), Vec3(0, 0, 0));
    EXPECT_TRUE(isClosed(*pyramid));
    EXPECT_TRUE(isConvexOutward(*pyramid));
    EXPECT_NEAR(enclosedVolume(*pyramid), 1.0 / 3.0, 1e-6);
    EXPECT_TRUE(allTagged(*pyramid, 4));

    const Bounds box({-1, 0, 2}, {3, 2, 3});
    const FaceList wedge = wedgeFaces(box, 0);
    ASSERT_EQ(wedge->size(), 5u);
    EXPECT_EQ(countWithVertices(*wedge, 4), 3u); // base and the two slopes
    EXPECT_EQ((*wedge)[1]->vertex(0).position(), Vec3(1, 2, 2)); // ridge start
    EXPECT_TRUE(isClosed(*wedge));
    EXPECT_TRUE(isConvexOutward(*wedge));
    EXPECT_NEAR(enclosedVolume(*wedge), 0.5 * 4 * 2 * 1, 1e-5);
    EXPECT_NEAR(enclosedVolume(*pyramidFaces(box, 0)), 4.0 * 2 * 1 / 3, 1e-5);
}

TEST(BandFaces, QuadsAroundTheAxis)
{
    FaceListImpl out;
    bandFaces(2, out, 1, 1, 4, 0, 1, true);
    ASSERT_EQ(out.size(), 4u);
    // First vertices at angles -pi/2 + 3 pi/2, + pi, + pi/2, + 0.
    const Vec3 firsts[4] = {{-1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, -1}};
    for (int j = 0; j < 4; ++j) {
        const FaceImpl& f = *out[j];
        ASSERT_EQ(f.size(), 4u);
        EXPECT_EQ(f.vertex(0).position(), firsts[j]) << j;
        EXPECT_EQ(f.vertex(1).y, 1.0f);
        EXPECT_EQ(f.vertex(0).normal(), Vec3(0, 0, 0));
        // Facing away from the axis: the axis lies behind the face.
        EXPECT_LT(f.plane().distance({0, 0.5f, 0}), 0.0) << j;
        EXPECT_EQ(f.faceid(), 2);
    }
    FaceListImpl inward;
    bandFaces(0, inward, 1, 1, 4, 0, 1, false);
    ASSERT_EQ(inward.size(), 4u);
    for (const Face& f : inward)
        EXPECT_GT(f->plane().distance({0, 0.5f, 0}), 0.0);

    // A zero radius makes a fan of triangles meeting at the apex.
    FaceListImpl fan;
    bandFaces(0, fan, 2, 0, 6, 0, 3, true);
    ASSERT_EQ(fan.size(), 6u);
    for (const Face& f : fan) {
        ASSERT_EQ(f->size(), 3u);
        EXPECT_EQ(f->vertex(1).position(), Vec3(0, 3, 0));
    }
    FaceListImpl fan2;
    bandFaces(0, fan2, 0, -2, 6, 0, 3, true); // radii are taken as absolute values
    EXPECT_EQ(countWithVertices(fan2, 3), 6u);
}

TEST(BandFaces, DegenerateArgumentsAddNothing)
{
    struct Case {
        const char* name;
        double r1, r2;
        int n;
        double y1, y2;
    };
    const Case cases[] = {
        {"equal heights", 1, 1, 8, 2, 2},
        {"heights within tolerance", 1, 1, 8, 0, 5e-6},
        {"both radii zero", 0, 1e-6, 8, 0, 1},
        {"two segments", 1, 1, 2, 0, 1},
        {"no segments", 1, 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        FaceListImpl out;
        bandFaces(0, out, c.r1, c.r2, c.n, c.y1, c.y2, true);
        EXPECT_TRUE(out.empty()) << c.name;
    }
}

TEST(DiscFace, VerticesNormalsAndTextureCoordinates)
{
    const Face up = discFace(3, 2, 8, 1.5, true);
    ASSERT_EQ(up->size(), 9u);
    EXPECT_EQ(up->plane(), Plane(0, 1, 0, -1.5f));
    EXPECT_EQ(up->vertex(0).position(), up->vertex(8).position()); // first and last coincide
    EXPECT_EQ(up->faceid(), 3);
    // First vertex at angle 2 pi - pi/2: (0, y, -r), u = 0.5, v = (-sin t + 1) / 2 = 1.
    EXPECT_EQ(up->vertex(0).position(), Vec3(0, 1.5f, -2));
    EXPECT_NEAR(up->vertex(0).u, 0.5f, 1e-6f);
    EXPECT_NEAR(up->vertex(0).v, 1.0f, 1e-6f);
    for (const Vertex& v : up->vertices()) {
        EXPECT_EQ(v.normal(), Vec3(0, 1, 0));
        EXPECT_NEAR(std::hypot(v.x, v.z), 2.0, 1e-6);
        EXPECT_GE(v.u, 0.0f);
        EXPECT_LE(v.u, 1.0f);
    }
    EXPECT_NEAR(up->area(), polygonArea(2, 8), 1e-5);

    const Face down = discFace(0, -2, 8, 0, false); // radius as absolute value
    EXPECT_EQ(down->plane(), Plane(0, -1, 0, 0));
    EXPECT_EQ(down->vertex(0).position(), Vec3(0, 0, -2));
    EXPECT_NEAR(down->vertex(0).v, 0.0f, 1e-6f);
    EXPECT_EQ(down->vertex(3).normal(), Vec3(0, -1, 0));

    EXPECT_FALSE(discFace(0, 1, 2, 0, true)->isValid());
    EXPECT_THROW(discFace(0, 0, 8, 0, true), std::runtime_error); // all vertices at one point
}

TEST(CylinderFaces, CylindersAndCones)
{
    const int n = 16;
    const FaceList cylinder = cylinderFaces(1, 1.5, 1.5, n, -1, 2, true);
    ASSERT_EQ(cylinder->size(), static_cast<std::size_t>(n + 2));
    EXPECT_TRUE(isClosed(*cylinder));
    EXPECT_TRUE(isConvexOutward(*cylinder));
    EXPECT_NEAR(enclosedVolume(*cylinder), polygonArea(1.5, n) * 3, 1e-4);
    EXPECT_EQ((*cylinder)[n]->plane(), Plane(0, -1, 0, -1)); // bottom cap faces down
    EXPECT_EQ((*cylinder)[n + 1]->plane(), Plane(0, 1, 0, -2));
    EXPECT_TRUE(allTagged(*cylinder, 1));

    // A cone: a band of triangles and only the bottom cap.
    const FaceList cone = cylinderFaces(0, 1, 0, n, 0, 2, true);
    ASSERT_EQ(cone->size(), static_cast<std::size_t>(n + 1));
    EXPECT_EQ(countWithVertices(*cone, 3), static_cast<std::size_t>(n));
    EXPECT_TRUE(isClosed(*cone));
    EXPECT_TRUE(isConvexOutward(*cone));
    EXPECT_NEAR(enclosedVolume(*cone), polygonArea(1, n) * 2 / 3, 1e-5);

    // Truncated cone, inward: closed, but inside out.
    const FaceList inward = cylinderFaces(0, 2, 1, n, 0, 1, false);
    EXPECT_TRUE(isClosed(*inward));
    const double frustum = (polygonArea(2, n) + polygonArea(1, n) + std::sqrt(polygonArea(2, n) * polygonArea(1, n))) / 3;
    EXPECT_NEAR(enclosedVolume(*inward), -frustum, 1e-4);

    // Nothing to close: no faces at all.
    EXPECT_TRUE(cylinderFaces(0, 1, 1, 2, 0, 1, true)->empty());
    EXPECT_TRUE(cylinderFaces(0, 1, 1, 8, 1, 1, true)->empty());
    EXPECT_TRUE(cylinderFaces(0, 0, 0, 8, 0, 1, true)->empty());
}

TEST(SphereFaces, RingsOfQuadsWithTriangleFans)
{
    FaceListImpl sphere;
    sphereFaces(5, sphere, 2, 8, 8, true);
    ASSERT_EQ(sphere.size(), 64u);
    EXPECT_EQ(countWithVertices(sphere, 3), 16u);
    EXPECT_EQ(countWithVertices(sphere, 4), 48u);
    EXPECT_TRUE(isClosed(sphere));
    EXPECT_TRUE(isConvexOutward(sphere));
    EXPECT_TRUE(allTagged(sphere, 5));

    // Stacked frustums between rings spaced evenly in height.
    const auto ringRadius = [](int i, int m) {
        const double s = -1 + 2.0 * i / m;
        return 2 * std::sqrt(std::fabs(1 - s * s));
    };
    double expected = 0;
    for (int i = 0; i < 8; ++i) {
        const double a = polygonArea(ringRadius(i, 8), 8);
        const double b = polygonArea(ringRadius(i + 1, 8), 8);
        expected += 0.5 / 3 * (a + b + std::sqrt(a * b));
    }
    EXPECT_NEAR(enclosedVolume(sphere), expected, 1e-4);
    const Bounds b = sphere.bounds();
    EXPECT_EQ(b.min.y, -2.0f);
    EXPECT_EQ(b.max.y, 2.0f);

    // A finer sphere approaches the analytic volume from below.
    FaceListImpl fine;
    sphereFaces(0, fine, 1, 64, 64, true);
    const double v = enclosedVolume(fine);
    EXPECT_LT(v, 4.0 / 3 * PI);
    EXPECT_GT(v, 0.99 * 4.0 / 3 * PI);

    FaceListImpl inward;
    sphereFaces(0, inward, 2, 8, 8, false);
    EXPECT_TRUE(isClosed(inward));
    EXPECT_NEAR(enclosedVolume(inward), -expected, 1e-4);
}

TEST(RevolutionFaces, CapsAndDegenerateArguments)
{
    // A constant profile makes a cylinder of stacked bands, closed by caps.
    FaceListImpl column;
    revolutionFaces(0, column, 1, 4, 12, 3, true, true, [](double) { return 1.0; });
    ASSERT_EQ(column.size(), 3u * 12 + 2);
    EXPECT_TRUE(isClosed(column));
    EXPECT_NEAR(enclosedVolume(column), polygonArea(1, 12) * 4, 1e-4);
    EXPECT_EQ(column.bounds().min.y, -2.0f);

    FaceListImpl open;
    revolutionFaces(0, open, 1, 4, 12, 3, true, false, [](double) { return 1.0; });
    EXPECT_EQ(open.size(), 36u);
    EXPECT_FALSE(isClosed(open));

    // The profile argument runs from -1 at the bottom to +1 at the top, and
    // the other way when outward is clear: a profile growing with its
    // argument makes a cone standing on its tip, or (inward) on its base.
    const auto growing = [](double s) { return (s + 1) / 2; };
    FaceListImpl tip;
    revolutionFaces(0, tip, 1, 2, 8, 4, true, true, growing);
    ASSERT_EQ(tip.size(), 4u * 8 + 1);
    EXPECT_EQ(tip[32]->plane(), Plane(0, 1, 0, -1)); // one cap, on top
    EXPECT_TRUE(isClosed(tip));
    EXPECT_NEAR(enclosedVolume(tip), polygonArea(1, 8) * 2 / 3, 1e-5);
    FaceListImpl base;
    revolutionFaces(0, base, 1, 2, 8, 4, false, true, growing);
    ASSERT_EQ(base.size(), 4u * 8 + 1);
    EXPECT_EQ(base[32]->plane(), Plane(0, 1, 0, 1)); // at the bottom, facing inward (up)
    EXPECT_TRUE(isClosed(base));
    EXPECT_NEAR(enclosedVolume(base), -polygonArea(1, 8) * 2 / 3, 1e-5);

    struct Case {
        const char* name;
        double radius, height;
        int segments, rings;
    };
    const Case cases[] = {
        {"no height", 1, 0, 8, 4}, {"no radius", 0, 2, 8, 4}, {"two segments", 1, 2, 2, 4},
        {"no rings", 1, 2, 8, 0},
    };
    for (const Case& c : cases) {
        FaceListImpl out;
        revolutionFaces(0, out, c.radius, c.height, c.segments, c.rings, true, true,
                        [](double) { return 1.0; });
        EXPECT_TRUE(out.empty()) << c.name;
    }
}

// The check without a face says what making the face finds.
TEST(PrimitiveFaces, DiscTakesAPlaneAsDiscFaceDoes)
{
    int refused = 0;
    for (const int segments : {3, 16, 32, 1024})
        for (const double radius : {1.0, 0.1, 0.03, 0.012, 0.011, 0.005, 1e-3, 1e-4}) {
            bool made = true;
            try {
                discFace(0, radius, segments, 0.0, true);
            } catch (const std::runtime_error&) {
                made = false;
            }
            EXPECT_EQ(discTakesAPlane(radius, segments), made) << radius << " " << segments;
            refused += made ? 0 : 1;
        }
    EXPECT_GT(refused, 4); // both answers occur
    EXPECT_TRUE(discTakesAPlane(1e-9, 2)); // too few segments make no polygon at all
}

// A fine solid's bands are made on all cores; joined in ring order they are
// the list one thread makes, face for face and bit for bit.
TEST(RevolutionFaces, BandsMadeOnAllCoresAreTheListOfOneThread)
{
    const auto bits = [](std::initializer_list<float> values) {
        std::vector<std::uint32_t> out;
        for (const float v : values)
            out.push_back(std::bit_cast<std::uint32_t>(v));
        return out;
    };
    for (const auto& [segments, rings, outward] : {std::tuple{128, 128, true}, std::tuple{64, 97, false},
                                                   std::tuple{4096, 1, true}, std::tuple{3, 2000, true}}) {
        FaceListImpl one;
        {
            const ThreadLimit single(1);
            sphereFaces(0, one, 2.5, segments, rings, outward);
        }
        FaceListImpl all;
        sphereFaces(0, all, 2.5, segments, rings, outward);
        ASSERT_EQ(one.size(), all.size()) << segments << "x" << rings;
        for (std::size_t i = 0; i < one.size(); ++i) {
            const auto& a = one[i]->vertices();
            const auto& b = all[i]->vertices();
            ASSERT_EQ(a.size(), b.size()) << "face " << i;
            for (std::size_t k = 0; k < a.size(); ++k) {
                const Vec3 p = a[k].position();
                const Vec3 q = b[k].position();
                ASSERT_EQ(bits({p.x, p.y, p.z}), bits({q.x, q.y, q.z})) << "face " << i << " vertex " << k;
            }
            const Plane& p = one[i]->plane();
            const Plane& q = all[i]->plane();
            ASSERT_EQ(bits({p.a, p.b, p.c, p.d}), bits({q.a, q.b, q.c, q.d})) << "face " << i;
        }
    }
}
