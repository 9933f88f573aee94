/*
 * Checks how the boundary faces of a space partition tree are gathered, as a face list by
 * collectBoundaryFaces and as triangles by appendTreeToMesh, and how they come out as OBJ text.
 * Most trees are put together by hand from nodes and leaves, so that the order and identity of the
 * expected faces are known. The last tests build trees from boxes, read the written file back and
 * compare its volume and winding with the geometry that went in. The switch for dropping contained
 * faces is global and is changed here only through a scope guard.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "face/primitivefaces.h"
#include "mesh/meshbuilder.h"
#include "output/outputformat.h"
#include "output/polygonextraction.h"
#include "outputtestutil.h"
#include "space/boundaryextraction.h"
#include "space/spacetree.h"
#include "support/objfile.h"
#include "util/debugswitches.h"

using namespace outtest;

namespace {

// Scope guard for the global switch. The destructor puts the old value back even when a failed
// assertion or an exception leaves the scope early, so later tests find the switch unchanged.
class DropContained {
public:
    // The initializer list runs before the body, so saved_ takes the old value before the switch
    // is overwritten.
    explicit DropContained(bool on) : saved_(debug::dropContainedFaces) { debug::dropContainedFaces = on; }
    ~DropContained() { debug::dropContainedFaces = saved_; }

private:
    bool saved_;
};

// The tree's boundary as the default run writes it: the table's OBJ entry.
void writeTreeAsObj(const SpaceNodePtr& tree, const std::string& path)
{
    outputFormats().front().write(buildIndexedMesh(tree), path, FormatOptions());
}

// The faces of the list in order, as raw pointers, to compare identities.
std::vector<const FaceImpl*> identities(const FaceList& faces)
{
    // These pointers own nothing and are usable only while some handle keeps the faces alive.
    std::vector<const FaceImpl*> result;
    for (const Face& f : *faces)
        result.push_back(f.get());
    return result;
}

// The triangles of a mesh as a surface.
geometrycheck::Surface surfaceOf(const Mesh& mesh)
{
    // Corners are copied in order, which keeps the winding of each triangle.
    geometrycheck::Surface s;
    for (const Triangle& t : mesh)
        s.push_back({{t.a.x, t.a.y, t.a.z}, {t.b.x, t.b.y, t.b.z}, {t.c.x, t.c.y, t.c.z}});
    return s;
}

// The first vertex has the given x, so a triangle that starts there can be traced back to its
// square. Squares at neighbouring whole numbers touch along an edge but do not overlap.
Face squareAt(float x, int faceid = 0)
{
    return face({{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}}, faceid);
}

class TreeObjTest : public ScratchDir {};

} // namespace

TEST(PolygonExtraction, PreOrderNegativeBeforePositiveParallelBeforeOpposite)
{
    // Tree: A (parallel) + B (opposite) at the root; its negative child C has
    // children D and E; its positive child F has a negative child G.
    const Face A = squareAt(0), B = squareAt(1), C = squareAt(2), D = squareAt(3), E = squareAt(4),
               F = squareAt(5), G = squareAt(6);
    // The arguments of node are the parallel list, the opposite list, the negative child and the
    // positive child. B and E sit in opposite lists, so both kinds of list are covered.
    const SpaceNodePtr tree =
        node(list({A}), list({B}),
             node(list({C}), FaceList(), node(list({D}), FaceList(), inLeaf(), outLeaf()),
                  node(FaceList(), list({E}), inLeaf(), outLeaf())),
             node(list({F}), FaceList(), node(list({G}), FaceList(), inLeaf(), outLeaf()), outLeaf()));

    const FaceList faces = collectBoundaryFaces(tree);
    // The root gives A and B, the whole negative subtree follows with C, D and E, and only then
    // come F and G.
    const std::vector<const FaceImpl*> expected{A.get(), B.get(), C.get(), D.get(), E.get(), F.get(), G.get()};
    EXPECT_EQ(identities(faces), expected); // shared handles, not copies

    Mesh mesh;
    appendTreeToMesh(tree, mesh);
    ASSERT_EQ(mesh.size(), 14u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Both triangles of a quad start at its vertex 0, whose x is the number of the square:
        // triangles 4 and 5 belong to C and have a.x equal to 2.
        EXPECT_EQ(mesh[2 * i].a.x, static_cast<float>(i)) << "triangle " << 2 * i;
        EXPECT_EQ(mesh[2 * i + 1].a.x, static_cast<float>(i)) << "triangle " << 2 * i + 1;
    }
}

TEST(PolygonExtraction, CollectedFacesOutliveTheTree)
{
    FaceList faces;
    {
        SpaceNodePtr tree = node(list({unitSquare()}), FaceList(), inLeaf(), outLeaf());
        // The tree is released at the closing brace, so the list needs its own share in the face
        // for the reads below to be valid.
        faces = collectBoundaryFaces(tree);
    }
    ASSERT_EQ(faces->size(), 1u);
    EXPECT_EQ((*faces)[0]->vertexCount(), 4u);
    EXPECT_EQ((*faces)[0]->vertex(2).x, 1.0f);
}

TEST(PolygonExtraction, LeavesAndAbsentTreesGiveNothing)
{
    for (const SpaceNodePtr& tree : {SpaceNodePtr(), inLeaf(), outLeaf()}) {
        const FaceList faces = collectBoundaryFaces(tree);
        // Even an absent tree gives a real, empty list, so callers can dereference the result
        // without testing the handle.
        ASSERT_TRUE(faces);
        EXPECT_TRUE(faces->empty());
        Mesh mesh;
        appendTreeToMesh(tree, mesh);
        EXPECT_TRUE(mesh.empty());
    }
}

TEST(PolygonExtraction, EmptyNodesStillLeadToTheirSubtrees)
{
    const Face f = unitSquare();
    // Absent and empty lists are mixed on the root and its negative child. Neither may end the
    // walk before it reaches the positive child, which holds the only face.
    const SpaceNodePtr tree =
        node(FaceList(), FaceList::make(), node(FaceList::make(), FaceList(), inLeaf(), outLeaf()),
             node(list({f}), FaceList(), inLeaf(), outLeaf()));
    const FaceList faces = collectBoundaryFaces(tree);
    ASSERT_EQ(faces->size(), 1u);
    EXPECT_EQ((*faces)[0], f);
    Mesh mesh;
    appendTreeToMesh(tree, mesh);
    EXPECT_EQ(mesh.size(), 2u);
}

TEST(PolygonExtraction, FacesWithFewerThanThreeVerticesAreSkipped)
{
    const Plane up(0, 0, 1, 0);
    // The square stands between a face with two vertices and one with none, so skipping a face
    // must not end the walk through the list.
    const SpaceNodePtr tree = node(list({faceWithPlane({{0, 0, 0}, {1, 0, 0}}, up), unitSquare(),
                                         Face::make(0)}),
                                   FaceList(), inLeaf(), outLeaf());
    EXPECT_EQ(collectBoundaryFaces(tree)->size(), 1u);
    Mesh mesh;
    appendTreeToMesh(tree, mesh);
    EXPECT_EQ(mesh.size(), 2u);
}

TEST(PolygonExtraction, QuadBecomesAFanOfFullVertexCopies)
{
    std::vector<Vertex> vertices;
    for (int i = 0; i < 4; ++i) {
        // x is 1 for corners 1 and 2, and y is 1 for corners 2 and 3, which gives (0,0), (1,0),
        // (1,1), (0,1): once around the unit square.
        const float x = (i == 1 || i == 2) ? 1.0f : 0.0f;
        const float y = (i >= 2) ? 1.0f : 0.0f;
        Vertex v(x, y, 0.0f);
        v.nx = 0.1f * static_cast<float>(i); // vertex normals are copied, not replaced by the plane's
        v.ny = 0.0f;
        v.nz = 1.0f;
        v.u = x;
        v.v = y;
        vertices.push_back(v);
    }
    const SpaceNodePtr tree =
        node(list({Face::make(0, vertices)}), FaceList(), inLeaf(), outLeaf());
    Mesh mesh = {Triangle{}}; // appending keeps what is there
    appendTreeToMesh(tree, mesh);
    ASSERT_EQ(mesh.size(), 3u);
    // A fan from vertex 0. Vertices 0 and 2 occur in both triangles, as full copies each time.
    const int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int t = 0; t < 2; ++t) {
        // Entry 0 is the triangle that was there before the call, hence t + 1.
        const Vertex* got[3] = {&mesh[t + 1].a, &mesh[t + 1].b, &mesh[t + 1].c};
        for (int k = 0; k < 3; ++k) {
            const Vertex& want = vertices[order[t][k]];
            EXPECT_EQ(got[k]->x, want.x);
            EXPECT_EQ(got[k]->y, want.y);
            EXPECT_EQ(got[k]->nx, want.nx);
            EXPECT_EQ(got[k]->u, want.u);
            EXPECT_EQ(got[k]->v, want.v);
        }
    }
}

TEST(PolygonExtraction, DropContainedFacesLeavesOutHiddenCoplanarFaces)
{
    const Face first = unitSquare();
    const Face twin = unitSquare();
    const Face inner = face({{0.25f, 0.25f, 0}, {0.75f, 0.25f, 0}, {0.75f, 0.75f, 0}});
    // This square overlaps none of the others, yet it is expected to be missing when the switch is
    // on: a faceid of -1 is enough for that.
    const Face tagged = squareAt(5, -1);
    const Face elsewhere = unitSquare(); // same polygon, but in another node's list
    const SpaceNodePtr tree = node(list({first, twin, inner, tagged}), FaceList(),
                                   node(list({elsewhere}), FaceList(), inLeaf(), outLeaf()), outLeaf());
    {
        DropContained on(true);
        // Of two equal polygons the earlier one stays, so first remains while twin and inner,
        // which lie within it, go. The face elsewhere equals first but survives, because faces are
        // compared only within one node's list.
        EXPECT_EQ(identities(collectBoundaryFaces(tree)),
                  (std::vector<const FaceImpl*>{first.get(), elsewhere.get()}));
    }
    {
        DropContained off(false);
        EXPECT_EQ(identities(collectBoundaryFaces(tree)),
                  (std::vector<const FaceImpl*>{first.get(), twin.get(), inner.get(), tagged.get(),
                                                elsewhere.get()}));
    }
    // The tree's own faces were not retagged.
    EXPECT_EQ(twin->faceid(), 0);
    EXPECT_EQ(inner->faceid(), 0);
}

TEST(PolygonExtraction, DeepTreesDoNotExhaustTheStack)
{
    // A chain as deep as it has nodes, each sharing one face list.
    const int depth = 200000;
    const FaceList shared = list({face({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})});
    SpaceNodePtr tree = outLeaf();
    // The tree so far becomes the positive child of a new node, so each pass adds one level. A
    // recursive walk would need a stack frame for each of the 200000 levels. The chain is also
    // released when the test ends, so its destruction has to cope with the same depth.
    for (int i = 0; i < depth; ++i)
        tree = node(shared, FaceList(), inLeaf(), tree);
    // A face counts once for each node that holds it, even though all nodes share one list.
    EXPECT_EQ(collectBoundaryFaces(tree)->size(), static_cast<std::size_t>(depth));
    Mesh mesh;
    appendTreeToMesh(tree, mesh);
    EXPECT_EQ(mesh.size(), static_cast<std::size_t>(depth));
}

TEST_F(TreeObjTest, SquareTreeWritesTheSquareExactly)
{
    const std::string path = file("tree.obj");
    writeTreeAsObj(node(list({unitSquare()}), FaceList(), inLeaf(), outLeaf()), path);
    // The text equals that of the unit square written from a plain face list, so the way through a
    // tree adds nothing.
    EXPECT_EQ(readFile(path),
              "g object\n\ns off\n\n"
              "v  0.000000 0.000000 0.000000\nv  1.000000 0.000000 0.000000\n"
              "v  1.000000 1.000000 0.000000\nv  0.000000 1.000000 0.000000\n"
              "vn 0.000000 0.000000 1.000000\nvt 0.000000 0.000000 \n\n"
              "f 1/1/1 2/1/1 3/1/1 4/1/1\n# 1 faces\n\n");
}

TEST_F(TreeObjTest, AbsentTreeWritesAnEmptyGroupAndBadPathsRaise)
{
    // An absent tree is no error in itself. The second call differs only in its path, so its error
    // comes from the missing folder alone.
    writeTreeAsObj(SpaceNodePtr(), file("none.obj"));
    EXPECT_EQ(readFile(file("none.obj")), "g object\n\ns off\n\n\n# 0 faces\n\n");
    try {
        writeTreeAsObj(SpaceNodePtr(), file("missing/none.obj"));
        FAIL() << "no error raised";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "unable to open output file");
    }
}

TEST_F(TreeObjTest, BoxTreeWritesAClosedSurfaceEnclosingTheBox)
{
    struct Case {
        Vec3 min, max;
    };
    // The volumes are 1, 2 * 4 * 6 = 48 and 0.5 * 0.25 * 1 = 0.125; the last box lies away from
    // the origin and has unequal sides.
    const Case cases[] = {
        {{0, 0, 0}, {1, 1, 1}},
        {{-1, -2, -3}, {1, 2, 3}},
        {{10, 20, 30}, {10.5f, 20.25f, 31}},
    };
    for (const Case& c : cases) {
        const double expected = double(c.max.x - c.min.x) * (c.max.y - c.min.y) * (c.max.z - c.min.z);
        SCOPED_TRACE(testing::Message() << "box volume " << expected);
        const SpaceNodePtr tree = SpaceTree::buildConvex(boxFaces(Bounds(c.min, c.max), 0));
        const std::string path = file("box.obj");
        writeTreeAsObj(tree, path);
        const geometrycheck::ObjFile obj = geometrycheck::parseObj(readFile(path));
        ASSERT_EQ(obj.error, "");
        EXPECT_EQ(obj.faces.size(), 6u);
        // Six quads have 24 corners, and three of them meet at each corner of the box, which
        // leaves 8 pooled positions.
        EXPECT_EQ(obj.positions.size(), 8u);
        EXPECT_EQ(obj.normals.size(), 6u);
        EXPECT_EQ(obj.declaredFaceCounts, std::vector<int>{6});
        // The tolerance scales with the volume: 0.0048 for 48 but 0.0000125 for 0.125, so the
        // small box is held to the same relative precision.
        EXPECT_NEAR(geometrycheck::volume(obj.faces), expected, 1e-4 * expected);
        EXPECT_TRUE(geometrycheck::closedSurface(obj));
        EXPECT_TRUE(geometrycheck::windingMatchesNormals(obj));

        Mesh mesh;
        appendTreeToMesh(tree, mesh);
        EXPECT_EQ(mesh.size(), 12u);
        EXPECT_NEAR(geometrycheck::volume(surfaceOf(mesh)), expected, 1e-4 * expected);
    }
}

TEST_F(TreeObjTest, MergedTreeKeepsItsVolumeThroughTheOutput)
{
    // A 2x2x2 box with a unit box cut from one corner: 7 units remain.
    const SpaceNodePtr big = SpaceTree::buildConvex(boxFaces(Bounds({0, 0, 0}, {2, 2, 2}), 0));
    const SpaceNodePtr corner = SpaceTree::buildConvex(boxFaces(Bounds({1, 1, 1}, {3, 3, 3}), 0));
    // The second box reaches past the first, to 3, so only the unit box from (1,1,1) to (2,2,2) is
    // removed and the volume is 8 - 1 = 7.
    const SpaceNodePtr tree = SpaceTree::merge(big, corner, SpaceTree::MERGE_DIFFERENCE);

    const FaceList faces = collectBoundaryFaces(tree);
    std::size_t triangles = 0;
    // A polygon with n vertices becomes n - 2 triangles, so the sum predicts the mesh size however
    // the merge has split the faces. The subtraction cannot go below 1, because faces with fewer
    // than three vertices are not collected.
    for (const Face& f : *faces)
        triangles += f->vertexCount() - 2;
    Mesh mesh;
    appendTreeToMesh(tree, mesh);
    EXPECT_EQ(mesh.size(), triangles);
    EXPECT_NEAR(geometrycheck::volume(surfaceOf(mesh)), 7.0, 1e-4);

    const std::string path = file("merged.obj");
    writeTreeAsObj(tree, path);
    const geometrycheck::ObjFile obj = geometrycheck::parseObj(readFile(path));
    ASSERT_EQ(obj.error, "");
    // Each collected face has to give one "f" line, so none may shrink below three corners when
    // its positions are pooled.
    EXPECT_EQ(obj.faces.size(), faces->size());
    EXPECT_NEAR(geometrycheck::volume(obj.faces), 7.0, 1e-4);
    EXPECT_TRUE(geometrycheck::windingMatchesNormals(obj));
}
