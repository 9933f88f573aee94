// The XML dump of leaves and partitions.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "spacetestutil.h"

using namespace spacetest;

namespace {

std::string xmlOf(const SpaceNodePtr& node, int indent, bool recursive)
{
    std::ostringstream out;
    node->writeXml(out, indent, recursive);
    return out.str();
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::size_t indentOf(const std::string& line)
{
    return line.find_first_not_of(' ');
}

// Every element that opens on a line closes on a later line at the same
// indentation, with the same name, and nothing is left open.
std::string nestingError(const std::vector<std::string>& lines)
{
    std::vector<std::pair<std::string, std::size_t>> open;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::size_t at = indentOf(line);
        if (at == std::string::npos || line[at] != '<')
            return "line " + std::to_string(i) + " is no element: " + line;
        if (line.compare(at, 4, "<!--") == 0 || line.compare(line.size() - 2, 2, "/>") == 0)
            continue;
        const bool closing = line[at + 1] == '/';
        const std::size_t start = at + (closing ? 2 : 1);
        const std::string name = line.substr(start, line.find_first_of(" >", start) - start);
        if (!closing) {
            open.emplace_back(name, at);
        } else if (open.empty() || open.back().first != name || open.back().second != at) {
            return "line " + std::to_string(i) + " closes what is not open: " + line;
        } else {
            open.pop_back();
        }
    }
    return open.empty() ? "" : "unclosed " + open.back().first;
}

Face square(float z, bool up, int faceid)
{
    std::vector<Vertex> v{Vertex(Vec3(0, 0, z)), Vertex(Vec3(1, 0, z)), Vertex(Vec3(1, 1, z)),
                          Vertex(Vec3(0, 1, z))};
    if (!up)
        std::reverse(v.begin(), v.end());
    return Face::make(faceid, v);
}

FaceList listOf(std::initializer_list<Face> faces)
{
    FaceList list = FaceList::make();
    for (const Face& f : faces)
        list.edit().add(f);
    return list;
}

} // namespace

TEST(SpaceXml, LeavesAreOneLine)
{
    struct Case {
        SpaceNodePtr leaf;
        int indent;
        const char* text;
    } cases[] = {
        {outLeaf(), 0, "<leaf type=\"OUT\" />\n"},
        {inLeaf(), 0, "<leaf type=\"IN\" />\n"},
        {outLeaf(), 3, "      <leaf type=\"OUT\" />\n"},
    };
    for (const Case& c : cases)
        for (bool recursive : {true, false})
            EXPECT_EQ(xmlOf(c.leaf, c.indent, recursive), c.text);
}

// A node with faces both ways and a stored plane that its faces override.
TEST(SpaceXml, PartitionElementInFull)
{
    const Face top = square(2, true, 5);
    const Face under = square(2, false, 7);
    const Partition partition(Plane(1, 0, 0, 9), listOf({top}), listOf({under}));
    const SpaceNodePtr node(new SpacePartition(partition, inLeaf(), outLeaf()));
    const std::string expected =
        "  <partition>\n"
        "    <plane a=\"0.000\" b=\"0.000\" c=\"1.000\" d=\"-2.000\" />\n"
        "    <partition-faces>\n"
        "      <parallel>\n"
        "         <faces>\n"
        "          <face faceid=\"5\" vertices=\"4\">\n"
        "            <plane a=\"0.000\" b=\"0.000\" c=\"1.000\" d=\"-2.000\" />\n"
        "            <point x=\"0.000\" y=\"0.000\" z=\"2.000\" />\n"
        "            <point x=\"1.000\" y=\"0.000\" z=\"2.000\" />\n"
        "            <point x=\"1.000\" y=\"1.000\" z=\"2.000\" />\n"
        "            <point x=\"0.000\" y=\"1.000\" z=\"2.000\" />\n"
        "          </face>\n"
        "         </faces>\n"
        "      </parallel>\n"
        "      <opposite>\n"
        "         <faces>\n"
        "          <face faceid=\"7\" vertices=\"4\">\n"
        "            <plane a=\"0.000\" b=\"0.000\" c=\"-1.000\" d=\"2.000\" />\n"
        "            <point x=\"0.000\" y=\"1.000\" z=\"2.000\" />\n"
        "            <point x=\"1.000\" y=\"1.000\" z=\"2.000\" />\n"
        "            <point x=\"1.000\" y=\"0.000\" z=\"2.000\" />\n"
        "            <point x=\"0.000\" y=\"0.000\" z=\"2.000\" />\n"
        "          </face>\n"
        "         </faces>\n"
        "      </opposite>\n"
        "    </partition-faces>\n"
        "    <branch side=\"-\">\n"
        "      <leaf type=\"IN\" />\n"
        "    </branch>\n"
        "    <branch side=\"+\">\n"
        "      <leaf type=\"OUT\" />\n"
        "    </branch>\n"
        "  </partition>\n";
    EXPECT_EQ(xmlOf(node, 1, true), expected);
}

TEST(SpaceXml, EmptyListsAndPlaneFromTheOppositeFaces)
{
    // Only opposite faces: the plane shown is the opposite of theirs, not the stored one.
    const Partition partition(Plane(1, 0, 0, 9), FaceList(), listOf({square(2, false, 0)}));
    const SpaceNodePtr onlyOpposite(new SpacePartition(partition, inLeaf(), outLeaf()));
    const std::vector<std::string> lines = linesOf(xmlOf(onlyOpposite, 0, true));
    ASSERT_GE(lines.size(), 4u);
    // (negating the face's zero components gives negative zeros)
    EXPECT_EQ(lines[1], "  <plane a=\"-0.000\" b=\"-0.000\" c=\"1.000\" d=\"-2.000\" />");
    EXPECT_EQ(lines[3], "    <parallel />");
    EXPECT_EQ(lines[4], "    <opposite>");

    // No faces at all (a null and an empty list): the stored plane.
    const Partition faceless(Plane(0, -1, 0, 0.5f), FaceList(), FaceList::make());
    const SpaceNodePtr node(new SpacePartition(faceless, inLeaf(), outLeaf()));
    EXPECT_EQ(xmlOf(node, 0, false),
              "<partition>\n"
              "  <plane a=\"0.000\" b=\"-1.000\" c=\"0.000\" d=\"0.500\" />\n"
              "  <partition-faces>\n"
              "    <parallel />\n"
              "    <opposite />\n"
              "  </partition-faces>\n"
              "  <branch side=\"-\">\n"
              "    <!-- ... more ... -->\n"
              "  </branch>\n"
              "  <branch side=\"+\">\n"
              "    <!-- ... more ... -->\n"
              "  </branch>\n"
              "</partition>\n");
}

// The box tree from its root: the layout of its first lines, and one element
// per node down to the inside leaf behind the last plane.
TEST(SpaceXml, BoxTreeFromItsRoot)
{
    const SpaceNodePtr box = boxTree({0, 0, 0}, {1, 2, 3});
    const std::string xml = xmlOf(box, 0, true);
    const std::vector<std::string> lines = linesOf(xml);
    ASSERT_GT(lines.size(), 6u);
    EXPECT_EQ(lines[0], "<partition>");
    EXPECT_EQ(lines[1].rfind("  <plane a=\"", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "  <partition-faces>");
    EXPECT_EQ(lines[3], "    <parallel>");
    EXPECT_EQ(lines[4], "       <faces>");
    EXPECT_EQ(lines[5].rfind("        <face faceid=\"0\" vertices=\"4\">", 0), 0u) << lines[5];
    EXPECT_EQ(nestingError(lines), "");

    // The convex tree is a chain: each node's positive child is outside and
    // the next plane lies behind it, two levels deeper.
    const int planes = SpaceTree::countPartitions(box);
    ASSERT_EQ(planes, 6);
    int in = 0, out = 0;
    for (const std::string& line : lines) {
        if (line.find("<leaf type=\"IN\" />") != std::string::npos) {
            ++in;
            EXPECT_EQ(indentOf(line), std::size_t(4 * planes)) << line;
        }
        if (line.find("<leaf type=\"OUT\" />") != std::string::npos)
            ++out;
    }
    EXPECT_EQ(in, 1);
    EXPECT_EQ(out, planes);
    EXPECT_EQ(lines.back(), "</partition>");
    // Every opposite list of a primitive's tree is empty.
    std::size_t emptyOpposite = 0, faceLines = 0;
    for (const std::string& line : lines) {
        emptyOpposite += line.find("<opposite />") != std::string::npos;
        faceLines += line.find("<face faceid=") != std::string::npos;
    }
    EXPECT_EQ(emptyOpposite, std::size_t(planes));
    EXPECT_EQ(faceLines, 6u);

    // Written without recursion: the root's element alone, the same up to
    // its first branch, with a comment in each branch.
    const std::string shallow = xmlOf(box, 0, false);
    const std::size_t branch = shallow.find("  <branch side=\"-\">\n");
    ASSERT_NE(branch, std::string::npos);
    EXPECT_EQ(xml.substr(0, branch), shallow.substr(0, branch));
    EXPECT_EQ(shallow.substr(branch),
              "  <branch side=\"-\">\n"
              "    <!-- ... more ... -->\n"
              "  </branch>\n"
              "  <branch side=\"+\">\n"
              "    <!-- ... more ... -->\n"
              "  </branch>\n"
              "</partition>\n");
}
