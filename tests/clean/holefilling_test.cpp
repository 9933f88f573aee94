// Hole filling on hand-made triangle surfaces: a unit cube whose top is cut
// along its diagonal, with the holes the clean-up meets in the big scenes:
// cracks of no width and loose slivers of no area.

#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "clean/holefilling.h"
#include "mesh/meshmeasures.h"
#include "support/edgecheckreport.h"

namespace {

struct Surface {
    std::vector<Vec3> positions;
    std::vector<MeshTriangle> triangles;
    std::vector<std::int32_t> planeOf;
    std::vector<Plane> planes{Plane(0, 1, 0, -1)};
};

// Corners 0..7 of the unit cube (bit 0: x, bit 1: y, bit 2: z), all faces
// outward, except the top (+Y) triangle 2, 7, 3 on the far side of the
// diagonal 2 -> 7, which the cases supply.
Surface cubeWithoutTopHalf()
{
    Surface s;
    for (int i = 0; i < 8; ++i)
        s.positions.emplace_back(static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1),
                                 static_cast<float>((i >> 2) & 1));
    s.triangles = {
        {0, 1, 5}, {0, 5, 4},  // -Y
        {0, 4, 6}, {0, 6, 2},  // -X
        {1, 3, 7}, {1, 7, 5},  // +X
        {0, 2, 3}, {0, 3, 1},  // -Z
        {4, 5, 7}, {4, 7, 6},  // +Z
        {2, 6, 7},             // +Y, the near half
    };
    s.planeOf.assign(s.triangles.size(), 0);
    return s;
}

IndexedMesh meshOf(const Surface& s)
{
    IndexedMesh mesh;
    for (const Vec3& p : s.positions)
        mesh.positions.push_back({p.x, p.y, p.z});
    for (const MeshTriangle& t : s.triangles) {
        for (std::int32_t v : t)
            mesh.corners.push_back({v, 0, 0});
        mesh.endPolygon();
    }
    return mesh;
}

double smallestArea(const Surface& s)
{
    double smallest = 1e30;
    for (const MeshTriangle& t : s.triangles) {
        const Vec3d a(s.positions[t[0]]), b(s.positions[t[1]]), c(s.positions[t[2]]);
        smallest = std::min(smallest, 0.5 * length(cross(b - a, c - a)));
    }
    return smallest;
}

// The far half of the top comes as two triangles meeting at a corner m on
// the diagonal (exactly on it, or a rounding off it), so the near half's
// diagonal edge 7 -> 2 faces the edges 2 -> m -> 7: a hole of no width.
// A triangulation of that hole has no area (its corners on one line gave
// the triangulation no faces at all, and reading them crashed); it is zipped
// instead, the near half split at m. A loose sliver of no area on a closed
// surface (all its edges open) is taken away, also when flaps of no area on
// its three edges hide it: without them it is the hole's exact reverse, and
// zipping it split it at its own corners.
TEST(HoleFilling, HolesOfNoWidthAreZippedAndLooseSliversRemoved)
{
    enum class Top { SplitHalf, LooseSliver, WrappedSliver };
    struct Case {
        const char* name;
        Vec3 middle;
        Top top;
        std::size_t triangles;
    } const cases[] = {
        {"corner on the diagonal", Vec3(0.5f, 1, 0.5f), Top::SplitHalf, 14},
        {"corner a rounding off the diagonal", Vec3(0.50001f, 1, 0.49999f), Top::SplitHalf, 14},
        {"closed cube and a loose sliver", Vec3(0.5f, 1, 0.5f), Top::LooseSliver, 12},
        {"closed cube and a loose sliver under flaps", Vec3(0.5f, 1, 0.5f), Top::WrappedSliver, 12},
    };
    for (const Case& c : cases) {
        Surface s = cubeWithoutTopHalf();
        s.positions.push_back(c.middle);
        if (c.top == Top::SplitHalf) {
            s.triangles.push_back({2, 8, 3});
            s.triangles.push_back({8, 7, 3});
        } else {
            s.triangles.push_back({2, 7, 3});
            for (float t : {0.25f, 0.75f, 0.375f, 0.625f, 0.125f})  // 9 .. 13, on the line through 8
                s.positions.push_back(Vec3(t, 1, t));
            s.triangles.push_back({9, 8, 10});
            if (c.top == Top::WrappedSliver) {
                s.triangles.push_back({8, 9, 11});
                s.triangles.push_back({10, 8, 12});
                s.triangles.push_back({9, 10, 13});
            }
        }
        s.planeOf.resize(s.triangles.size(), 0);
        fillHoles(s.positions, s.triangles, s.planeOf, s.planes);
        const MeshEdgeCheck edges = checkEdges(meshOf(s));
        EXPECT_TRUE(edges.closedManifold()) << c.name << ": " << edges;
        EXPECT_EQ(s.triangles.size(), c.triangles) << c.name;
        EXPECT_EQ(s.planeOf.size(), s.triangles.size()) << c.name;
        EXPECT_GT(smallestArea(s), 0.1) << c.name;
        EXPECT_NEAR(meshVolume(meshOf(s)), 1.0, 1e-6) << c.name;
    }
}

// A hole with area is patched on its own plane, from its own corners.
TEST(HoleFilling, AMissingFaceIsPatched)
{
    Surface s = cubeWithoutTopHalf();
    fillHoles(s.positions, s.triangles, s.planeOf, s.planes);
    EXPECT_TRUE(checkEdges(meshOf(s)).closedManifold());
    EXPECT_EQ(s.triangles.size(), 12u);
    EXPECT_NEAR(meshVolume(meshOf(s)), 1.0, 1e-6);
}

// A wedge (a prism of volume 2 whose top and bottom meet at a sharp edge)
// with a large triangle of the top and a small one of the bottom missing,
// touching at a corner of that edge. The corners are numbered so that the
// two holes are traced as one loop through that corner twice; patched as
// one, on the plane of both, the small hole (facing nearly the other way)
// came out wound the wrong way and was patched again.
TEST(HoleFilling, HolesTouchingAtACornerArePatchedApart)
{
    Surface s;
    // B0, D (on the bottom, near the sharp edge), A1, B1, A0, C0, C1: the
    // sharp edge runs A0 -> A1, the back face is x = 4.
    s.positions = {Vec3(4, 0.5f, 0), Vec3(0.4f, -0.05f, 0.5f), Vec3(0, 0, 1), Vec3(4, 0.5f, 1),
                   Vec3(0, 0, 0),    Vec3(4, -0.5f, 0),        Vec3(4, -0.5f, 1)};
    enum { B0, D, A1, B1, A0, C0, C1 };
    const std::vector<MeshTriangle> faces = {
        {A0, B1, A1},                                           // top, without A0 B0 B1
        {A0, C0, D},  {C0, C1, D}, {C1, A1, D},                 // bottom, without A1 A0 D
        {B0, C0, C1}, {B0, C1, B1},                             // back
        {A0, B0, C0}, {A1, B1, C1},                             // ends
    };
    // Wound outward: away from a point inside.
    const Vec3d inside(3, 0, 0.5);
    for (MeshTriangle t : faces) {
        const Vec3d a(s.positions[t[0]]), b(s.positions[t[1]]), c(s.positions[t[2]]);
        if (dot(cross(b - a, c - a), a - inside) < 0)
            std::swap(t[1], t[2]);
        s.triangles.push_back(t);
    }
    s.planeOf.assign(s.triangles.size(), 0);
    ASSERT_EQ(s.triangles.size(), 8u);
    fillHoles(s.positions, s.triangles, s.planeOf, s.planes);
    const MeshEdgeCheck edges = checkEdges(meshOf(s));
    EXPECT_TRUE(edges.closedManifold()) << edges;
    EXPECT_EQ(s.triangles.size(), 10u);
    EXPECT_EQ(s.planeOf.size(), s.triangles.size());
    EXPECT_NEAR(meshVolume(meshOf(s)), 2.0, 1e-6);
}

} // namespace
