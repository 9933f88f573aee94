#include <gtest/gtest.h>

#include "mesh/meshbuilder.h"
#include "output/outputtestutil.h"
#include "space/boundaryextraction.h"

using namespace outtest;

namespace {

// The three pool indices of every corner, polygon by polygon.
std::vector<std::vector<std::array<int, 3>>> cornerIndices(const IndexedMesh& mesh)
{
    std::vector<std::vector<std::array<int, 3>>> polygons;
    for (std::size_t i = 0; i < mesh.polygonCount(); ++i) {
        auto& corners = polygons.emplace_back();
        for (const MeshCorner& c : mesh.polygon(i))
            corners.push_back({c.position, c.normal, c.texcoord});
    }
    return polygons;
}

} // namespace

TEST(IndexedMeshBuilder, SharedEdgesAndCoplanarFacesShareIndices)
{
    const IndexedMesh mesh = buildIndexedMesh(list({
        face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}),
        face({{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}),
        face({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}}), // same plane, facing -z
    }));
    ASSERT_EQ(mesh.polygonCount(), 3u);
    EXPECT_EQ(mesh.positions.size(), 4u);
    ASSERT_EQ(mesh.normals.size(), 2u);
    EXPECT_EQ(mesh.normals[1][2], -1.0f);
    EXPECT_EQ(mesh.texcoords.size(), 1u);
    using C = std::array<int, 3>;
    EXPECT_EQ(cornerIndices(mesh), (std::vector<std::vector<C>>{
                                       {C{0, 0, 0}, C{1, 0, 0}, C{2, 0, 0}},
                                       {C{0, 0, 0}, C{2, 0, 0}, C{3, 0, 0}},
                                       {C{0, 1, 0}, C{3, 1, 0}, C{2, 1, 0}},
                                   }));
}

TEST(IndexedMeshBuilder, NormalsComeFromThePlaneNotTheVertices)
{
    std::vector<Vertex> corners{Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)};
    for (Vertex& v : corners) {
        v.nx = 1;
        v.ny = 0;
        v.nz = 0;
    }
    const IndexedMesh mesh = buildIndexedMesh(list({Face::make(0, corners, Plane(0, 0, -1, 0))}));
    ASSERT_EQ(mesh.normals.size(), 1u);
    EXPECT_EQ(mesh.normals[0], (std::array<float, 3>{0, 0, -1}));
}

TEST(IndexedMeshBuilder, NearbyPositionsMergeWithinTheToleranceOnly)
{
    // The tolerance grows with the magnitude of the stored coordinate.
    struct Case {
        float base;
        float moved;
        bool shared;
    };
    const Case cases[] = {
        {0.0f, 7.0e-6f, true},      {0.0f, -7.0e-6f, true},     {0.0f, 1.0e-5f, false},
        {1.0f, 1.000010f, true},    {1.0f, 1.000030f, false},   {1000.0f, 1000.005f, true},
        {1000.0f, 1000.010f, false}, {-1000.0f, -1000.005f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.base << " vs " << c.moved);
        const IndexedMesh mesh = buildIndexedMesh(list({
            face({{c.base, 0, 0}, {c.base + 1, 0, 0}, {c.base, 1, 0}}),
            face({{c.moved, 0, 0}, {c.base, 1, 0}, {c.base, 0, 1}}),
        }));
        const int moved = mesh.polygon(1)[0].position;
        if (c.shared) {
            EXPECT_EQ(mesh.positions.size(), 4u);
            EXPECT_EQ(moved, 0);
            EXPECT_EQ(mesh.positions[0][0], c.base); // the first one stored is kept
        } else {
            EXPECT_EQ(mesh.positions.size(), 5u);
            EXPECT_EQ(moved, 3);
            EXPECT_EQ(mesh.positions[3][0], c.moved);
        }
    }
}

TEST(IndexedMeshBuilder, DegenerateAndEmptyFacesKeepTheirPlace)
{
    // A null handle, a face without vertices and a sliver whose corners pool
    // together each still make a polygon, so writers see every face.
    const Plane up(0, 0, 1, 0);
    IndexedMeshBuilder builder;
    builder.addFaces(list({unitSquare(), Face::make(0), faceWithPlane({{0, 0, 0}, {1, 0, 0}, {1, 2e-6f, 0}}, up)}));
    builder.addFace(Face());
    const IndexedMesh mesh = builder.finish();
    ASSERT_EQ(mesh.polygonCount(), 4u);
    EXPECT_EQ(mesh.polygon(0).size(), 4u);
    EXPECT_EQ(mesh.polygon(1).size(), 0u);
    ASSERT_EQ(mesh.polygon(2).size(), 3u);
    EXPECT_EQ(mesh.polygon(2)[1].position, mesh.polygon(2)[2].position);
    EXPECT_EQ(mesh.polygon(3).size(), 0u);
    EXPECT_EQ(mesh.positions.size(), 4u);
}

TEST(IndexedMeshBuilder, ATreeGivesItsBoundaryInCollectionOrder)
{
    // f1 at the root, f2 in its negative subtree, f3 in its positive one.
    const Face f1 = face({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    const Face f2 = face({{0, 0, 5}, {0, 0, 6}, {0, 1, 5}});
    const Face f3 = unitSquare(9.0f);
    const SpaceNodePtr tree = node(list({f1}), FaceList(), node(list({f2}), FaceList(), inLeaf(), outLeaf()),
                                   node(FaceList(), list({f3}), inLeaf(), outLeaf()));
    const IndexedMesh mesh = buildIndexedMesh(tree);
    ASSERT_EQ(mesh.polygonCount(), 3u);
    EXPECT_EQ(mesh.polygon(0).size(), 3u);
    EXPECT_EQ(mesh.polygon(1).size(), 3u);
    EXPECT_EQ(mesh.polygon(2).size(), 4u);
    EXPECT_EQ(mesh.positions[mesh.polygon(1)[1].position], (std::array<float, 3>{0, 0, 6}));
    EXPECT_EQ(mesh.positions[mesh.polygon(2)[2].position], (std::array<float, 3>{1, 1, 9}));
    EXPECT_EQ(mesh.normals.size(), 2u); // f1 and f3 face the same way

    for (const SpaceNodePtr& empty : {SpaceNodePtr(), inLeaf(), outLeaf()}) {
        const IndexedMesh none = buildIndexedMesh(empty);
        EXPECT_EQ(none.polygonCount(), 0u);
        EXPECT_TRUE(none.positions.empty() && none.normals.empty() && none.texcoords.empty());
    }
}

TEST(ValuePool, LaterComponentsDecideOnlyWhenEarlierOnesAreEqual)
{
    ValuePool<2> pool;
    EXPECT_EQ(pool.indexOf({0.5f, 0.5f}), 0);
    EXPECT_EQ(pool.indexOf({0.5f, 0.25f}), 1);
    EXPECT_EQ(pool.indexOf({0.5f + 1e-6f, 0.25f - 1e-6f}), 1);
    EXPECT_EQ(pool.indexOf({0.25f, 0.5f}), 2);
    EXPECT_EQ(pool.indexOf({0.5f, 0.5f + 2e-6f}), 0);
    EXPECT_EQ(pool.indexOf({0.5f, 0.75f}), 3);
    ASSERT_EQ(pool.size(), 4u);
    EXPECT_EQ(pool[1][1], 0.25f);
}

TEST(ValuePool, AValueKeepsItsIndexWhereCloseValuesChain)
{
    // b merges with a (x within tolerance, y equal); c lies within tolerance of
    // b in x but not of a, and orders after b by y. A plain ordered-map search
    // for b then lands on c and misses a.
    ValuePool<2> pool;
    const ValuePool<2>::Value a{1.5e-5f, 0.0f}, b{1.0e-5f, 0.0f}, c{5.0e-6f, 2.0f};
    EXPECT_EQ(pool.indexOf(a), 0);
    EXPECT_EQ(pool.indexOf(b), 0);
    EXPECT_EQ(pool.indexOf(c), 1);
    EXPECT_EQ(pool.indexOf(b), 0);
    EXPECT_EQ(pool.indexOf(a), 0);
    EXPECT_EQ(pool.size(), 2u);
}

TEST(IndexedMeshBuilder, ALongListPoolsAsFaceByFace)
{
    // Long enough that its pools fill at once; corners a tolerance apart, and
    // faces without vertices, make the order of the lookups matter.
    std::vector<Face> faces;
    for (int i = 0; i < 9000; ++i) {
        const float x = static_cast<float>(i % 97) * 1e-5f;
        const float y = static_cast<float>(i / 97) * 0.5f;
        faces.push_back(face({{x, y, 0}, {x + 1, y, 1e-6f * static_cast<float>(i % 3)}, {x, y + 0.5f, 1}}));
        if (i % 1000 == 0)
            faces.push_back(Face::make(0));
    }
    const FaceList first = list({unitSquare(), unitSquare(2.0f)});
    FaceList all = FaceList::make();
    for (const Face& f : faces)
        all.edit().add(f);

    IndexedMeshBuilder atOnce;
    atOnce.addFaces(first);
    atOnce.addFaces(all);
    IndexedMeshBuilder oneByOne;
    for (const Face& f : *first)
        oneByOne.addFace(f);
    for (const Face& f : faces)
        oneByOne.addFace(f);
    const IndexedMesh a = atOnce.finish();
    const IndexedMesh b = oneByOne.finish();
    EXPECT_EQ(a.polygonStarts, b.polygonStarts);
    EXPECT_EQ(cornerIndices(a), cornerIndices(b));
    EXPECT_EQ(a.positions, b.positions);
    EXPECT_EQ(a.normals, b.normals);
    EXPECT_EQ(a.texcoords, b.texcoords);
    EXPECT_LT(a.positions.size(), 3 * faces.size()); // some corners did pool together
}
