// The clean-up of hand-made polygon meshes: the cases a tree's boundary
// brings in (split faces, cracks, zero-width slivers, corners a rounding
// apart), each small enough to see the fault.

#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "clean/cleansurface.h"
#include "mesh/meshmeasures.h"
#include "support/edgecheckreport.h"

namespace {

using Polygon = std::vector<std::array<float, 3>>;

IndexedMesh meshOf(const std::vector<Polygon>& polygons)
{
    IndexedMesh mesh;
    for (const Polygon& polygon : polygons) {
        for (const auto& p : polygon) {
            mesh.positions.push_back(p);
            mesh.corners.push_back({static_cast<std::int32_t>(mesh.positions.size() - 1), 0, 0});
        }
        mesh.endPolygon();
    }
    return mesh;
}

// The unit cube's faces, outward; the top (+Y) face comes as given.
std::vector<Polygon> cubeWithTop(const std::vector<Polygon>& top)
{
    std::vector<Polygon> faces = {
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, // -Y
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, // -X
        {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}, // +X
        {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, // -Z
        {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, // +Z
    };
    faces.insert(faces.end(), top.begin(), top.end());
    return faces;
}

const Polygon wholeTop = {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}};

TEST(CleanMesh, RepairsWhatTheBoundaryBringsIn)
{
    constexpr float nudge = 2e-6f; // within the welding distance
    struct Case {
        const char* name;
        std::vector<Polygon> polygons;
        std::size_t holesFilled;
    } cases[] = {
        {"whole cube", cubeWithTop({wholeTop}), 0},
        // The side faces' top edges run past the halves' shared corners.
        {"top split in two (T-junctions)",
         cubeWithTop({{{0, 1, 0}, {0, 1, 1}, {0.5f, 1, 1}, {0.5f, 1, 0}}, {{0.5f, 1, 0}, {0.5f, 1, 1}, {1, 1, 1}, {1, 1, 0}}}), 0},
        {"top in four with corners a rounding apart",
         cubeWithTop({{{0, 1, 0}, {0, 1, 0.5f}, {0.5f, 1, 0.5f}, {0.5f, 1, 0}},
                      {{0, 1, 0.5f + nudge}, {0, 1, 1}, {0.5f, 1, 1}, {0.5f - nudge, 1, 0.5f}},
                      {{0.5f + nudge, 1, 0.5f}, {0.5f, 1, 1}, {1, 1, 1}, {1, 1, 0.5f - nudge}},
                      {{0.5f, 1, nudge}, {0.5f, 1, 0.5f}, {1, 1, 0.5f}, {1, 1, 0}}}), 0},
        {"zero-width sliver along an edge", [] {
             auto faces = cubeWithTop({wholeTop});
             faces.push_back(Polygon{{0, 1, 0}, {0.5f, 1, nudge / 4}, {1, 1, 0}});
             return faces;
         }(), 0},
        {"missing top (a crack)", cubeWithTop({}), 1},
    };
    for (const Case& c : cases) {
        CleanStats stats;
        const IndexedMesh mesh = toIndexedMesh(cleanMesh(meshOf(c.polygons), &stats));
        const MeshEdgeCheck edges = checkEdges(mesh);
        EXPECT_TRUE(edges.closedManifold()) << c.name << ": " << edges;
        EXPECT_EQ(mesh.polygonCount(), 12u) << c.name;
        EXPECT_EQ(mesh.positions.size(), 8u) << c.name;
        EXPECT_NEAR(meshVolume(mesh), 1.0, 1e-5) << c.name;
        EXPECT_NEAR(windingNumber(mesh, {0.5, 0.5, 0.5}), 1.0, 1e-9) << c.name;
        EXPECT_EQ(stats.holesFilled, c.holesFilled) << c.name;
    }
}

// A region with a hole (a frame) is triangulated as one polygon with the
// hole left open, wound outward.
TEST(CleanMesh, ARegionWithAHoleKeepsItsHole)
{
    // A square tube along Y: outer 0..3, inner 1..2, height 1.
    const std::vector<Polygon> polygons = {
        // top frame as four trapezoid-free rectangles
        {{0, 1, 0}, {0, 1, 1}, {3, 1, 1}, {3, 1, 0}},
        {{0, 1, 2}, {0, 1, 3}, {3, 1, 3}, {3, 1, 2}},
        {{0, 1, 1}, {0, 1, 2}, {1, 1, 2}, {1, 1, 1}},
        {{2, 1, 1}, {2, 1, 2}, {3, 1, 2}, {3, 1, 1}},
        // bottom frame, facing -Y
        {{0, 0, 0}, {3, 0, 0}, {3, 0, 1}, {0, 0, 1}},
        {{0, 0, 2}, {3, 0, 2}, {3, 0, 3}, {0, 0, 3}},
        {{0, 0, 1}, {1, 0, 1}, {1, 0, 2}, {0, 0, 2}},
        {{2, 0, 1}, {3, 0, 1}, {3, 0, 2}, {2, 0, 2}},
        // outer walls
        {{0, 0, 0}, {0, 0, 3}, {0, 1, 3}, {0, 1, 0}},
        {{3, 0, 0}, {3, 1, 0}, {3, 1, 3}, {3, 0, 3}},
        {{0, 0, 0}, {0, 1, 0}, {3, 1, 0}, {3, 0, 0}},
        {{0, 0, 3}, {3, 0, 3}, {3, 1, 3}, {0, 1, 3}},
        // inner walls, facing the hole
        {{1, 0, 1}, {1, 1, 1}, {1, 1, 2}, {1, 0, 2}},
        {{2, 0, 1}, {2, 0, 2}, {2, 1, 2}, {2, 1, 1}},
        {{1, 0, 1}, {2, 0, 1}, {2, 1, 1}, {1, 1, 1}},
        {{1, 0, 2}, {1, 1, 2}, {2, 1, 2}, {2, 0, 2}},
    };
    const IndexedMesh mesh = toIndexedMesh(cleanMesh(meshOf(polygons)));
    EXPECT_TRUE(checkEdges(mesh).closedManifold());
    EXPECT_EQ(mesh.positions.size(), 16u);
    EXPECT_EQ(mesh.polygonCount(), 32u); // 8 per frame, 2 per wall
    EXPECT_NEAR(meshVolume(mesh), 8.0, 1e-5);
    EXPECT_NEAR(windingNumber(mesh, {1.5, 0.5, 1.5}), 0.0, 1e-9);
    EXPECT_NEAR(windingNumber(mesh, {0.5, 0.5, 1.5}), 1.0, 1e-9);
}

} // namespace
