/*
 * Pins down the scene text written for a tree, byte by byte for small trees and through parseAsc
 * for larger ones. Trees are put together by hand or merged from boxes, then written to a string
 * or to a scratch file. The numbering object passed to each write carries the next smoothing
 * number from one call to the next, and the tests read it with peek() to see how many numbers were
 * taken.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "face/primitivefaces.h"
#include "output/outputtestutil.h"
#include "space/ascparse.h"
#include "space/ascwriter.h"
#include "space/boundaryextraction.h"
#include "space/spacetree.h"

using namespace outtest;

namespace {

// Each test numbers smoothing groups afresh, from 1.
class AscTest : public ScratchDir {
protected:
    std::string tree(const SpaceNodePtr& t)
    {
        std::ostringstream out;
        writeAscTree(t, out, numbering_);
        return out.str();
    }

    // GoogleTest makes a new fixture object for each test, which is what restarts the count.
    // Within a test, each tree() call and each file written with this member moves it on.
    AscNumbering numbering_;
};

std::vector<std::string> names(const ParsedAsc& asc)
{
    std::vector<std::string> result;
    for (const AscObject& o : asc.objects)
        result.push_back(o.name);
    return result;
}

// The two triangles share corners 0 and 2, so four vertices are listed instead of six. The leaves
// are objects too, with a vertex heading but no face heading.
const char* const SQUARE_TREE =
    "Ambient light color: Red=0.3 Green=0.3 Blue=0.3\n"
    "Named object: \"root\"\r\n"
    "Tri-mesh, Vertices: 4 Faces: 2\r\n"
    "Vertex list:\r\n"
    "Vertex 0:  X:0 Y:0 Z:0 U:0 V:0\n"
    "Vertex 1:  X:1 Y:0 Z:0 U:0 V:0\n"
    "Vertex 2:  X:1 Y:1 Z:0 U:0 V:0\n"
    "Vertex 3:  X:0 Y:1 Z:0 U:0 V:0\n"
    "Face list:\n"
    "Face 0:     A:0 B:1 C:2 AB:1 BC:1 CA:1\n"
    "Smoothing: 1\n"
    "Face 1:     A:0 B:2 C:3 AB:1 BC:1 CA:1\n"
    "Smoothing: 1\n"
    "Named object: \"rootN-in\"\r\n"
    "Tri-mesh, Vertices: 0 Faces: 0\r\n"
    "Vertex list:\r\n"
    "Named object: \"rootP-out\"\r\n"
    "Tri-mesh, Vertices: 0 Faces: 0\r\n"
    "Vertex list:\r\n";

} // namespace

TEST_F(AscTest, SquareTreeIsWrittenExactly)
{
    // The arguments are the parallel faces, the opposite faces, the negative child and the
    // positive child, in that order.
    const SpaceNodePtr t = node(list({unitSquare()}), FaceList(), inLeaf(), outLeaf());
    EXPECT_EQ(tree(t), SQUARE_TREE);
    EXPECT_EQ(numbering_.peek(), 2);

    // The member already stands at 2 after the call above and would write "Smoothing: 2", so the
    // file needs a count of its own to match the same text.
    AscNumbering fresh;
    const std::string path = file("square.asc");
    EXPECT_TRUE(writeAscFile(t, path, fresh));
    EXPECT_EQ(readFile(path), SQUARE_TREE);
}

TEST_F(AscTest, LeafTreesAreOneEmptyObject)
{
    EXPECT_EQ(tree(outLeaf()), "Ambient light color: Red=0.3 Green=0.3 Blue=0.3\n"
                               "Named object: \"root-out\"\r\nTri-mesh, Vertices: 0 Faces: 0\r\nVertex list:\r\n");
    EXPECT_EQ(tree(inLeaf()), "Ambient light color: Red=0.3 Green=0.3 Blue=0.3\n"
                              "Named object: \"root-in\"\r\nTri-mesh, Vertices: 0 Faces: 0\r\nVertex list:\r\n");
    EXPECT_EQ(numbering_.peek(), 1); // leaves take no smoothing number
}

TEST_F(AscTest, NamesSpellThePathInPreOrder)
{
    // The third argument of a node adds N to the path and the fourth adds P, and the N side is
    // written out completely before the P side. The root therefore takes number 1, rootN 2, rootP
    // 3 and rootPN 4, though rootP is the fifth object.
    const SpaceNodePtr t =
        node(FaceList(), FaceList(), node(list({unitSquare()}), FaceList(), inLeaf(), outLeaf()),
             node(FaceList(), list({unitSquare(1)}), node(FaceList(), FaceList(), inLeaf(), outLeaf()), outLeaf()));
    const ParsedAsc asc = parseAsc(tree(t));
    ASSERT_EQ(asc.error, "");
    EXPECT_EQ(names(asc), (std::vector<std::string>{"root", "rootN", "rootNN-in", "rootNP-out", "rootP", "rootPN",
                                                    "rootPNN-in", "rootPNP-out", "rootPP-out"}));
    // An empty partition still takes a number; numbers follow the order of the objects.
    EXPECT_EQ(asc.objects[0].declaredVertices, 0);
    EXPECT_EQ(asc.objects[0].declaredFaces, 0);
    EXPECT_EQ(asc.objects[1].smoothing, (std::vector<int>{2, 2}));
    EXPECT_EQ(asc.objects[4].smoothing, (std::vector<int>{3, 3}));
    EXPECT_EQ(numbering_.peek(), 5); // root, rootN, rootP, rootPN
    // Each object numbers its own vertices from 0.
    EXPECT_EQ(asc.objects[4].faces[0], (std::array<int, 3>{0, 1, 2}));
    EXPECT_EQ(asc.objects[4].vertices[0].z, 1.0);
}

TEST_F(AscTest, EmptyPartitionHasNoFaceList)
{
    // One list comes from FaceList::make() and the other is default constructed; neither holds a
    // face, and the output must not tell them apart.
    const std::string text = tree(node(FaceList::make(), FaceList(), inLeaf(), outLeaf()));
    EXPECT_EQ(text.find("Face list:"), std::string::npos);
    EXPECT_NE(text.find("Named object: \"root\"\r\nTri-mesh, Vertices: 0 Faces: 0\r\nVertex list:\r\nNamed object: "),
              std::string::npos);
    EXPECT_EQ(numbering_.peek(), 2);
}

TEST_F(AscTest, VerticesArePooledByPositionWithinTolerance)
{
    // The second triangle repeats two positions (one off by less than the
    // tolerance) with other texture coordinates; the first vertex stored wins.
    // The opposite list's faces follow the parallel ones in the same mesh.
    const Face first = face({{0, 0, 0, 0.5f, 0.25f}, {1, 0, 0}, {0, 1, 0}});
    const Face second = face({{1, 0, 0, 0.9f, 0.9f}, {1, 1, 0}, {0.000005f, 1, 0, 0.7f, 0.7f}});
    const Face back = face({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    const ParsedAsc asc = parseAsc(tree(node(list({first, second}), list({back}), inLeaf(), outLeaf())));
    ASSERT_EQ(asc.error, "");
    const AscObject& o = asc.objects[0];
    ASSERT_EQ(o.vertices.size(), 4u);
    // The first triangle stores corners 0, 1 and 2. The second finds (1, 0, 0) as 1, adds (1, 1,
    // 0) as 3 and matches its last corner to 2. The back face adds nothing, so nine corners come
    // down to four vertices.
    EXPECT_EQ(o.faces, (std::vector<std::array<int, 3>>{{0, 1, 2}, {1, 3, 2}, {0, 2, 3}}));
    EXPECT_EQ(o.vertices[0].u, 0.5);
    EXPECT_EQ(o.vertices[0].v, 0.25);
    EXPECT_EQ(o.vertices[1].u, 0.0);
    // Exactly 0, not 0.000005: a later match neither moves the stored position nor replaces its
    // texture coordinates.
    EXPECT_EQ(o.vertices[2].x, 0.0);
    EXPECT_EQ(o.vertices[2].u, 0.0);
}

TEST_F(AscTest, CoordinatesUseTheStreamsDefaultFormat)
{
    // The default format keeps six significant digits and switches to an exponent from a million
    // upward, so 100000 stays plain while 1234567 becomes 1.23457e+06. The sign of negative zero
    // is kept.
    const float values[] = {0.5f, 1.0f, 0.1f, 1e-7f, 123456789.0f, 1234567.0f, 100000.0f, -0.0f, -2.75f, 3.14159265f};
    const char* const expected[] = {"0.5", "1", "0.1", "1e-07", "1.23457e+08", "1.23457e+06", "100000", "-0",
                                    "-2.75", "3.14159"};
    for (std::size_t i = 0; i < std::size(values); ++i) {
        const float x = values[i];
        const Face f = face({{x, 0, 5}, {x + 10, 0, 5}, {x, 10, 5}});
        const std::string text = tree(node(list({f}), FaceList(), inLeaf(), outLeaf()));
        // The searched text is 13 characters long, so this is the first character of the number,
        // which runs to the next space. The root comes first, so the match is in its mesh.
        const auto at = text.find("Vertex 0:  X:") + 13;
        const std::string printed = text.substr(at, text.find(' ', at) - at);
        EXPECT_EQ(printed, expected[i]);
        std::ostringstream stream;
        stream << x;
        EXPECT_EQ(printed, stream.str());
    }
}

TEST_F(AscTest, UnwritablePathsAreSkippedQuietly)
{
    const SpaceNodePtr t = node(list({unitSquare()}), FaceList(), inLeaf(), outLeaf());
    EXPECT_FALSE(writeAscFile(t, file("no/such/folder/t.asc"), numbering_));
    EXPECT_FALSE(std::filesystem::exists(file("no/such/folder/t.asc")));
    std::filesystem::create_directory(file("dir.asc"));
    EXPECT_FALSE(writeAscFile(t, file("dir.asc"), numbering_));
    // On Linux this device opens normally but refuses written data as if the disk were full, so it
    // tests that a failed write is reported, not just a failed open. Other systems may lack it.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_FALSE(writeAscFile(t, "/dev/full", numbering_));
    }
}

TEST_F(AscTest, MergedTreeLoadsAndNumbersKeepRisingAcrossFiles)
{
    // The boxes overlap in the unit cube from (1, 1, 1) to (2, 2, 2), so the merge has to cut
    // faces at that corner.
    const SpaceNodePtr big = SpaceTree::buildConvex(boxFaces(Bounds({0, 0, 0}, {2, 2, 2}), 0));
    const SpaceNodePtr corner = SpaceTree::buildConvex(boxFaces(Bounds({1, 1, 1}, {3, 3, 3}), 0));
    const SpaceNodePtr merged = SpaceTree::merge(big, corner, SpaceTree::MERGE_DIFFERENCE);
    const int partitions = SpaceTree::countPartitions(merged);

    ASSERT_TRUE(writeAscFile(merged, file("a.asc"), numbering_));
    ASSERT_TRUE(writeAscFile(merged, file("b.asc"), numbering_));
    const ParsedAsc a = parseAsc(readFile(file("a.asc")));
    const ParsedAsc b = parseAsc(readFile(file("b.asc")));
    ASSERT_EQ(a.error, "");
    ASSERT_EQ(b.error, "");
    // Each partition has two children, so n partitions come with n + 1 leaves, 2n + 1 objects in
    // all.
    ASSERT_EQ(a.objects.size(), static_cast<std::size_t>(2 * partitions + 1)); // partitions and leaves

    // The objects hold exactly the tree's triangles, and each header matches its lists.
    std::size_t triangles = 0;
    for (const AscObject& o : a.objects) {
        triangles += o.faces.size();
        EXPECT_EQ(o.declaredFaces, static_cast<int>(o.faces.size()));
        EXPECT_EQ(o.declaredVertices, static_cast<int>(o.vertices.size()));
    }
    std::vector<Triangle> mesh;
    // Counts the triangles by a route that does not go through the writer. The lower bound of 12,
    // what a plain box gives, keeps two empty results from passing as equal.
    collectBoundaryFaces(merged)->triangulate(mesh);
    EXPECT_EQ(triangles, mesh.size());
    EXPECT_GE(triangles, 12u);
    // Every partition object took the next number, and the second file went on from the first.
    int firstA = -1, firstB = -1, numbered = 0;
    for (std::size_t k = 0; k < a.objects.size(); ++k) {
        // Partition names are root followed by N and P letters only, so a dash marks a leaf, which
        // takes no number.
        if (a.objects[k].name.find("-in") != std::string::npos || a.objects[k].name.find("-out") != std::string::npos)
            continue;
        // Only a partition with faces shows its number. Taking away the partitions passed before
        // it gives the file's first number: if the first two were empty, the third would show 3,
        // and 3 - 2 = 1. The same index works in the second file because both come from the same
        // tree.
        if (!a.objects[k].smoothing.empty() && firstA < 0) {
            firstA = a.objects[k].smoothing[0] - numbered;
            firstB = b.objects[k].smoothing[0] - numbered;
        }
        // Partitions without faces are counted as well, since they use up a number; skipping them
        // would shift the subtraction above.
        ++numbered;
    }
    EXPECT_EQ(numbered, partitions);
    EXPECT_EQ(firstA, 1);
    EXPECT_EQ(firstB, 1 + partitions);
    EXPECT_EQ(numbering_.peek(), 1 + 2 * partitions);
}
