// ASC writer. Each partition object triangulates its parallel and then its
// opposite faces and pools the corners by position in a tolerant vertex table
// (the first vertex stored for a position keeps its normal and texture
// coordinates), so triangles sharing an edge share vertex indices. The three
// header lines of an object end in "\r\n" from the format itself, every other
// line in '\n'; coordinates are printed as the stream would by default (six
// significant digits). Nodes are visited in pre-order with an explicit stack
// and one shared path string, so deep trees cost neither call stack nor a copy
// of the path per level.

#include "space/ascwriter.h"

#include <array>
#include <charconv>
#include <fstream>
#include <ostream>
#include <utility>
#include <vector>

#include "face/facelist.h"
#include "face/triangle.h"
#include "math/tolerantorder.h"
#include "space/spaceleaf.h"
#include "space/spacepartition.h"
#include "util/formatstring.h"

namespace {

const char* const HEADER_FORMAT = "Named object: \"%s\"\r\nTri-mesh, Vertices: %d Faces: %d\r\nVertex list:\r\n";

// Vertices in order of first appearance, pooled by position.
class AscVertexTable {
public:
    std::int32_t indexOf(const Vertex& vertex)
    {
        const auto next = static_cast<std::int32_t>(vertices_.size());
        const auto [index, stored] = index_.findOrInsert({vertex.x, vertex.y, vertex.z}, next);
        if (stored)
            vertices_.push_back(vertex);
        return index;
    }

    const std::vector<Vertex>& vertices() const { return vertices_; }

private:
    std::vector<Vertex> vertices_;
    TolerantIndexMap<3> index_;
};

void appendGeneral(std::string& text, float value)
{
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                std::chars_format::general, 6);
    text.append(buffer, result.ptr);
}

void appendInt(std::string& text, long long value)
{
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, result.ptr);
}

// Each line goes out with its newline and a flush, so a log stays readable up
// to the last line when the run dies afterwards.
void writeLine(std::ostream& out, std::string& line)
{
    line += '\n';
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    out.flush();
    line.clear();
}

void writeHeader(std::ostream& out, const std::string& name, long long vertices, long long faces)
{
    const std::string header =
        formatString(HEADER_FORMAT, name.c_str(), static_cast<int>(vertices), static_cast<int>(faces));
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
}

void addTriangles(const FaceList& list, std::vector<Triangle>& triangles)
{
    if (list.hasFaces())
        list->triangulate(triangles);
}

} // namespace

void writeAscObject(const SpacePartition& node, const std::string& name, std::ostream& out,
                    AscNumbering& numbering)
{
    std::vector<Triangle> triangles;
    addTriangles(node.partition.parallel(), triangles);
    addTriangles(node.partition.opposite(), triangles);

    AscVertexTable table;
    std::vector<std::array<std::int32_t, 3>> faces;
    faces.reserve(triangles.size());
    for (const Triangle& t : triangles) {
        const std::int32_t a = table.indexOf(t.a);
        const std::int32_t b = table.indexOf(t.b);
        const std::int32_t c = table.indexOf(t.c);
        faces.push_back({a, b, c});
    }

    const auto& vertices = table.vertices();
    writeHeader(out, name, static_cast<long long>(vertices.size()), static_cast<long long>(faces.size()));

    std::string line;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Vertex& v = vertices[i];
        line += "Vertex ";
        appendInt(line, static_cast<long long>(i));
        line += ":  X:";
        appendGeneral(line, v.x);
        line += " Y:";
        appendGeneral(line, v.y);
        line += " Z:";
        appendGeneral(line, v.z);
        line += " U:";
        appendGeneral(line, v.u);
        line += " V:";
        appendGeneral(line, v.v);
        writeLine(out, line);
    }

    const std::int32_t smoothing = numbering.take();

    if (faces.empty())
        return;
    line += "Face list:";
    writeLine(out, line);
    for (std::size_t i = 0; i < faces.size(); ++i) {
        line += "Face ";
        appendInt(line, static_cast<long long>(i));
        line += ":     A:";
        appendInt(line, faces[i][0]);
        line += " B:";
        appendInt(line, faces[i][1]);
        line += " C:";
        appendInt(line, faces[i][2]);
        line += " AB:1 BC:1 CA:1";
        writeLine(out, line);
        line += "Smoothing: ";
        appendInt(line, smoothing);
        writeLine(out, line);
    }
}

void writeAscNode(const SpaceNodePtr& node, const std::string& name, std::ostream& out,
                  AscNumbering& numbering)
{
    struct Pending {
        const ISpaceNode* node;
        std::size_t prefix; // length of the parent's path
        char step;          // 'N', 'P', or 0 for the starting node
    };
    std::string path = name;
    std::vector<Pending> stack;
    if (node)
        stack.push_back({node.get(), name.size(), 0});
    while (!stack.empty()) {
        const Pending top = stack.back();
        stack.pop_back();
        // Entries deeper in the stack only ever extend the prefix they were
        // pushed with, so cutting back to it restores this node's parent path.
        path.resize(top.prefix);
        if (top.step != 0)
            path += top.step;

        if (const SpacePartition* partition = top.node->asPartition()) {
            writeAscObject(*partition, path, out, numbering);
            if (partition->positive)
                stack.push_back({partition->positive.get(), path.size(), 'P'});
            if (partition->negative)
                stack.push_back({partition->negative.get(), path.size(), 'N'});
        } else if (const SpaceLeaf* leaf = top.node->asLeaf()) {
            writeHeader(out, path + (leaf->isIn() ? "-in" : "-out"), 0, 0);
        }
    }
}

void writeAscTree(const SpaceNodePtr& tree, std::ostream& out, AscNumbering& numbering)
{
    out << "Ambient light color: Red=0.3 Green=0.3 Blue=0.3\n";
    out.flush();
    writeAscNode(tree, "root", out, numbering);
}

bool writeAscFile(const SpaceNodePtr& tree, const std::string& path, AscNumbering& numbering)
{
    std::ofstream out(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out.is_open())
        return false;
    writeAscTree(tree, out, numbering);
    out.close();
    return !out.fail();
}
