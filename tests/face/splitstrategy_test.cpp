#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <numbers>
#include <stdexcept>

#include "face/convexmeshsplit.h"
#include "face/facetestutil.h"
#include "face/maximalareasplit.h"
#include "face/primitivefaces.h"

using facetest::face;
using facetest::listOf;

namespace {

Face rect(float z, float w, float h)
{
    return face({{0, 0, z}, {w, 0, z}, {w, h, z}, {0, h, z}});
}

// A face carrying a given plane (its vertices do not matter to the strategy).
Face withPlane(const Plane& p)
{
    return Face::make(0, std::vector<Vertex>{Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)}, p);
}

// The six faces of the unit cube in the order -X, +X, -Y, +Y, -Z, +Z.
FaceList cube()
{
    return boxFaces(Bounds({0, 0, 0}, {1, 1, 1}), 0);
}

} // namespace

TEST(MaximalAreaSplit, PicksTheLargestAreaWeight)
{
    MaximalAreaSplit split;
    // A 1x2 rectangle after a 1x1 square wins.
    EXPECT_EQ(split.getSplitter(listOf({rect(0, 1, 1), rect(1, 1, 2)}), 0), Plane(0, 0, 1, -1));
    // Ties keep the earlier face.
    EXPECT_EQ(split.getSplitter(listOf({rect(0, 1, 1), rect(1, 1, 1)}), 0), Plane(0, 0, 1, 0));
    // Ties are exact: a 2x2 square and a 1x4 rectangle both weigh 2 * 4^2.
    EXPECT_EQ(split.getSplitter(listOf({rect(0, 2, 2), rect(1, 1, 4)}), 0), Plane(0, 0, 1, 0));
    // The score is the weight, not the area: a regular hexagon of area 2.598
    // (weight 7.5 over its four fan triangles) loses to a 1 x 2.5 rectangle
    // (area 2.5, weight 12.5).
    const float s = std::sqrt(3.0f) / 2.0f;
    const Face hexagon = face({{1, 0, 0}, {0.5f, s, 0}, {-0.5f, s, 0}, {-1, 0, 0}, {-0.5f, -s, 0}, {0.5f, -s, 0}});
    ASSERT_GT(hexagon->area(), 2.5f);
    EXPECT_EQ(split.getSplitter(listOf({hexagon, rect(1, 1, 2.5f)}), 0), Plane(0, 0, 1, -1));

    // Faces without area: the first one's plane.
    const Face a = face({{0, 0, 0}, {1, 0, 0}});
    const Face b = face({{0, 0, 1}});
    EXPECT_EQ(split.getSplitter(listOf({a, b}), 0), a->plane());

    try {
        split.getSplitter(FaceListImpl(), 0);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "MaximalAreaSplit::getSplitter(): face list is empty.");
    }
}

TEST(ConvexMeshSplit, RotationTable)
{
    const ConvexMeshSplit split;
    const auto& table = split.rotations();
    ASSERT_EQ(table.size(), 22u);
    // The angles are the floats nearest to the exact values (for 5 pi/16 and
    // 7 pi/16 that is not what float arithmetic on a float pi gives).
    const double pi = std::numbers::pi;
    const float angles[] = {float(pi / 4),      float(pi / 8),      float(3 * pi / 8), float(pi / 16),
                            float(3 * pi / 16), float(5 * pi / 16), float(7 * pi / 16)};
    const auto same = [](const Matrix4& a, const Matrix4& b) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (a(r, c) != b(r, c))
                    return false;
        return true;
    };
    EXPECT_TRUE(same(table[0], Matrix4::identity()));
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(same(table[1 + 3 * i], rotationZ(angles[i]))) << i;
        EXPECT_TRUE(same(table[2 + 3 * i], rotationX(angles[i]))) << i;
        EXPECT_TRUE(same(table[3 + 3 * i], rotationY(angles[i]))) << i;
    }
}

TEST(ConvexMeshSplit, DirectionsCycleThroughAxesAndTable)
{
    const ConvexMeshSplit split;
    const Vec3 base[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(split.direction(k), base[k]) << k;
    // Call 6 uses -X rotated by rotationZ(45 degrees).
    const float c = std::cos(std::numbers::pi_v<float> / 4);
    const Vec3 d6 = split.direction(6);
    EXPECT_NEAR(d6.x, -c, 1e-6f);
    EXPECT_NEAR(d6.y, c, 1e-6f);
    EXPECT_EQ(d6.z, 0.0f);
    // After 6 x 22 calls the table starts again.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(split.direction(132 + k), base[k]) << k;
    EXPECT_FALSE(split.direction(131) == base[5]);
}

TEST(ConvexMeshSplit, TakesTheFirstFaceParallelToTheDirection)
{
    ConvexMeshSplit split;
    const FaceList faces = cube();
    // -X: the first face whose normal is perpendicular to X is the -Y face.
    EXPECT_EQ(split.getSplitter(*faces, 0), (*faces)[2]->plane());
    EXPECT_EQ(split.callCount(), 1);
    // +X: the same.
    EXPECT_EQ(split.getSplitter(*faces, 0), (*faces)[2]->plane());
    // -Y, +Y: the -X face.
    EXPECT_EQ(split.getSplitter(*faces, 5), (*faces)[0]->plane());
    EXPECT_EQ(split.getSplitter(*faces, 5), (*faces)[0]->plane());
    // -Z, +Z: the -X face again.
    EXPECT_EQ(split.getSplitter(*faces, 0), (*faces)[0]->plane());
    EXPECT_EQ(split.callCount(), 5);

    // An empty list gives the default plane and still counts the call.
    EXPECT_EQ(split.getSplitter(FaceListImpl(), 0), Plane());
    EXPECT_EQ(split.callCount(), 6);
}

TEST(ConvexMeshSplit, ALaterFaceMustBeBetterByMoreThanTheTolerance)
{
    // Call 0 looks along -X, so a face's score is |a|.
    const auto plane = [](float a) { return Plane(a, std::sqrt(1 - a * a), 0, 0); };
    const float l = 0.5f;
    const float tol = math::EPSILON_FLOAT * (l + 1);
    struct Case {
        float second;
        bool secondWins;
    };
    const Case cases[] = {{l - 0.5f * tol, false}, {l, false}, {l - 3 * tol, true}, {l + 0.1f, false}};
    for (const Case& c : cases) {
        ConvexMeshSplit split;
        const Face first = withPlane(plane(l));
        const Face second = withPlane(plane(c.second));
        const Plane chosen = split.getSplitter(listOf({first, second}), 0);
        EXPECT_EQ(chosen.a, c.secondWins ? second->plane().a : first->plane().a) << c.second;
    }
}

// A list long enough to be scanned in blocks on several threads keeps the
// rule of the single pass: the largest weight, the earliest face on a tie,
// also when the tied faces lie in different blocks, and the first face when
// no face has area.
TEST(MaximalAreaSplit, LongListsKeepTheTieRuleAcrossBlocks)
{
    MaximalAreaSplit split;
    const int n = 40000;
    struct Case {
        std::vector<int> largest; // indices of the largest faces (weight 4), by their plane z
        int expected;
    };
    const Case cases[] = {
        {{39999}, 39999}, {{17, 39000}, 17}, {{20000, 4096, 33333}, 4096}, {{4095, 4096}, 4095}, {{0}, 0},
    };
    for (const Case& c : cases) {
        FaceListImpl list;
        for (int i = 0; i < n; ++i) {
            const bool large = std::find(c.largest.begin(), c.largest.end(), i) != c.largest.end();
            list.add(rect(float(i), 1, large ? 2.0f : 1.0f));
        }
        EXPECT_EQ(split.getSplitter(list, 0), Plane(0, 0, 1, -float(c.expected))) << c.expected;
    }
    FaceListImpl flat;
    for (int i = 0; i < n; ++i)
        flat.add(Face::make(0, std::vector<Vertex>{Vertex(0, 0, float(i)), Vertex(1, 0, float(i)), Vertex(2, 0, float(i))},
                            Plane(0, 0, 1, -float(i))));
    EXPECT_EQ(split.getSplitter(flat, 0), flat.front()->plane());
}
