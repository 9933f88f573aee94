/*
 * Pins the exact text that faces and face lists write as XML, so a change in spacing, number
 * format or order fails here. Each test builds faces through the shared helpers, has writeXml add
 * to a string at a given depth, and compares the result with literal text. Each depth level is
 * worth two spaces, and a face's plane and point lines sit one level below its own tag. The list
 * tests reuse the face writer's output, so the face tests are the ones that fix the format of a
 * whole face.
 */
#include <gtest/gtest.h>

#include <string>

#include "face/facelist.h"
#include "face/facetestutil.h"

using facetest::face;

namespace {

// A right triangle in the plane z = 2, seen from +z: its plane is (0, 0, 1, -2).
Face triangle(int faceid = 0)
{
    // The corner order sets the normal: (1,0,0) x (0,1,0) = (0,0,1), and d = -(normal . corner) =
    // -2. Reversing it would flip both signs in the expected plane lines.
    return face({{0, 0, 2}, {1, 0, 2}, {0, 1, 2}}, faceid);
}

} // namespace

TEST(FaceXml, FaceAtTopLevelIsTheElementUnindented)
{
    std::string text;
    triangle(7)->writeXml(text, 0);
    EXPECT_EQ(text,
              "<face faceid=\"7\" vertices=\"3\">\n"
              "  <plane a=\"0.000\" b=\"0.000\" c=\"1.000\" d=\"-2.000\" />\n"
              "  <point x=\"0.000\" y=\"0.000\" z=\"2.000\" />\n"
              "  <point x=\"1.000\" y=\"0.000\" z=\"2.000\" />\n"
              "  <point x=\"0.000\" y=\"1.000\" z=\"2.000\" />\n"
              "</face>\n");
}

TEST(FaceXml, DepthIndentsEveryLineAndTextIsAppended)
{
    std::string text = "before\n";
    // Depth 2 gives four spaces before the face tag and six before its children.
    triangle(-1)->writeXml(text, 2);
    EXPECT_EQ(text,
              "before\n"
              "    <face faceid=\"-1\" vertices=\"3\">\n"
              "      <plane a=\"0.000\" b=\"0.000\" c=\"1.000\" d=\"-2.000\" />\n"
              "      <point x=\"0.000\" y=\"0.000\" z=\"2.000\" />\n"
              "      <point x=\"1.000\" y=\"0.000\" z=\"2.000\" />\n"
              "      <point x=\"0.000\" y=\"1.000\" z=\"2.000\" />\n"
              "    </face>\n");
}

TEST(FaceXml, NumbersHaveThreeDecimalsAndVerticesKeepTheirOrder)
{
    // A stored plane (not computed) and positions that need rounding; the
    // quad's vertex order is the one given, not sorted.
    std::vector<Vertex> vertices{Vertex(Vec3(1.23456f, -0.0004f, 10.0f)), Vertex(Vec3(-2.5f, 3.0f, 0.0f)),
                                 Vertex(Vec3(0.0f, 0.0f, 0.0f)), Vertex(Vec3(1e3f, 0.0005f, -7.9996f))};
    // The values cover rounding up (1.23456 to 1.235), a carry into the whole part (-7.9996 to
    // -8.000) and a small negative that keeps its sign as -0.000.
    const Face f = Face::make(512, vertices, Plane(0.6f, -0.8f, 0.0f, 123.4567f));
    std::string text;
    f->writeXml(text, 1);
    EXPECT_EQ(text,
              "  <face faceid=\"512\" vertices=\"4\">\n"
              "    <plane a=\"0.600\" b=\"-0.800\" c=\"0.000\" d=\"123.457\" />\n"
              "    <point x=\"1.235\" y=\"-0.000\" z=\"10.000\" />\n"
              "    <point x=\"-2.500\" y=\"3.000\" z=\"0.000\" />\n"
              "    <point x=\"0.000\" y=\"0.000\" z=\"0.000\" />\n"
              "    <point x=\"1000.000\" y=\"0.001\" z=\"-8.000\" />\n"
              "  </face>\n");
}

TEST(FaceXml, FaceWithoutVerticesWritesOnlyItsPlane)
{
    std::string text;
    // With no vertices to compute a plane from, the face reports the plane (0, 1, 0, 0).
    Face::make(3)->writeXml(text, 0);
    EXPECT_EQ(text,
              "<face faceid=\"3\" vertices=\"0\">\n"
              "  <plane a=\"0.000\" b=\"1.000\" c=\"0.000\" d=\"0.000\" />\n"
              "</face>\n");
}

TEST(FaceListXml, ListWrapsItsFacesOneLevelDeeperInOrder)
{
    const Face first = triangle(1);
    const Face second = face({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, 2); // facing -z
    const FaceListImpl list = facetest::listOf({first, second});
    std::string text;
    list.writeXml(text, 3);

    std::string firstXml, secondXml;
    // Depth 4 is the list's depth 3 plus one.
    first->writeXml(firstXml, 4);
    second->writeXml(secondXml, 4);
    // The list's own lines carry one space of their own after the indentation.
    EXPECT_EQ(text, "       <faces>\n" + firstXml + secondXml + "       </faces>\n");
    // These literal checks keep the comparison above from resting on the face writer alone: eight
    // spaces for the face tag, ten for its plane.
    EXPECT_NE(firstXml.find("        <face faceid=\"1\""), std::string::npos);
    EXPECT_NE(secondXml.find("          <plane a=\"0.000\" b=\"0.000\" c=\"-1.000\""), std::string::npos);
}

TEST(FaceListXml, TopLevelAndEmptyList)
{
    std::string text;
    facetest::listOf({triangle()}).writeXml(text, 0);
    EXPECT_EQ(text.substr(0, 9), " <faces>\n");
    EXPECT_EQ(text.substr(9, 3), "  <");
    EXPECT_EQ(text.substr(text.size() - 10), " </faces>\n");

    std::string empty;
    FaceListImpl().writeXml(empty, 2);
    // An empty list collapses to one self-closing tag, indented by 2 x 2 + 1 = 5 spaces.
    EXPECT_EQ(empty, "     <faces />\n");
}
