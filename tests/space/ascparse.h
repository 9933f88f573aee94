/*
 * Turns the text of a scene into a list of objects in one forward pass: the text is first cut into
 * lines, then a single line index moves through the headers, vertices and faces of one object
 * after another. The first mismatch ends the parse, and the objects completed before it stay in
 * the result, so callers should look at the error before using them.
 */
#pragma once

// A strict reader for the 3D Studio ASCII scenes of the debug logs. It checks
// what a viewer relies on: every header count matches the list that follows,
// vertices and faces are numbered from 0 in order, every face index is in
// range, every face is followed by its smoothing line, and the three header
// lines of an object end in "\r\n" while every other line ends in "\n".

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace outtest {

struct AscVertex {
    double x, y, z, u, v;
};

struct AscObject {
    std::string name;
    int declaredVertices = -1;
    int declaredFaces = -1;
    std::vector<AscVertex> vertices;
    std::vector<std::array<int, 3>> faces;
    std::vector<int> smoothing; // one per face
};

struct ParsedAsc {
    bool ambient = false;
    std::vector<AscObject> objects;
    std::string error; // empty when the file is well formed
};

inline ParsedAsc parseAsc(const std::string& text)
{
    ParsedAsc asc;
    // The '\n' is cut off but a '\r' stays, since it tells header lines from the others.
    std::vector<std::string> lines;
    {
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) {
                asc.error = "last line has no newline";
                return asc;
            }
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
    }
    // Counts lines from 1 and quotes the offending line, or nothing when the index is past the
    // end, as it is for an empty text. The object being read is not in the result yet.
    auto fail = [&](std::size_t i, const std::string& what) {
        asc.error = "line " + std::to_string(i + 1) + ": " + what + " [" + (i < lines.size() ? lines[i] : "") + "]";
        return asc;
    };
    auto headerLine = [&](std::size_t i, std::string& body) {
        if (i >= lines.size() || lines[i].empty() || lines[i].back() != '\r')
            return false;
        body = lines[i].substr(0, lines[i].size() - 1);
        return true;
    };

    std::size_t i = 0;
    if (lines.empty() || lines[0] != "Ambient light color: Red=0.3 Green=0.3 Blue=0.3")
        return fail(0, "missing ambient line");
    asc.ambient = true;
    ++i;
    while (i < lines.size()) {
        AscObject object;
        std::string body;
        if (!headerLine(i, body) || body.rfind("Named object: \"", 0) != 0 || body.back() != '"')
            return fail(i, "expected an object name ending in \\r");
        // The prefix with its opening quote is 15 characters and the closing quote is one more:
        // for the name root the body has 20 characters, and 20 - 16 = 4 are kept.
        object.name = body.substr(15, body.size() - 16);
        ++i;
        if (!headerLine(i, body) ||
            std::sscanf(body.c_str(), "Tri-mesh, Vertices: %d Faces: %d", &object.declaredVertices,
                        &object.declaredFaces) != 2)
            return fail(i, "expected the mesh counts ending in \\r");
        ++i;
        if (!headerLine(i, body) || body != "Vertex list:")
            return fail(i, "expected the vertex list ending in \\r");
        ++i;
        for (int k = 0; k < object.declaredVertices; ++k, ++i) {
            AscVertex v{};
            int index = -1;
            // %n stores how many characters were consumed and is not counted in the return value,
            // hence 6 for seven targets. Comparing it with the line length rejects trailing text,
            // a '\r' included.
            int used = 0;
            if (i >= lines.size() ||
                std::sscanf(lines[i].c_str(), "Vertex %d:  X:%lf Y:%lf Z:%lf U:%lf V:%lf%n", &index, &v.x,
                            &v.y, &v.z, &v.u, &v.v, &used) != 6 ||
                index != k || used != static_cast<int>(lines[i].size()))
                return fail(i, "expected vertex " + std::to_string(k));
            object.vertices.push_back(v);
        }
        // A mesh with no faces leaves out the heading altogether, so the next line is already the
        // next object or the end of the text.
        if (object.declaredFaces > 0) {
            if (i >= lines.size() || lines[i] != "Face list:")
                return fail(i, "expected the face list");
            ++i;
        }
        for (int k = 0; k < object.declaredFaces; ++k) {
            std::array<int, 3> f{};
            int index = -1;
            // Has to start at 0: with AB:0 in the line all four numbers are still read, but %n is
            // not reached, and only the 0 left here makes the length check fail.
            int used = 0;
            if (i >= lines.size() ||
                std::sscanf(lines[i].c_str(), "Face %d:     A:%d B:%d C:%d AB:1 BC:1 CA:1%n", &index, &f[0],
                            &f[1], &f[2], &used) != 4 ||
                index != k || used != static_cast<int>(lines[i].size()))
                return fail(i, "expected face " + std::to_string(k));
            for (int corner : f)
                if (corner < 0 || corner >= object.declaredVertices)
                    return fail(i, "face index out of range");
            object.faces.push_back(f);
            ++i;
            int group = 0;
            if (i >= lines.size() || std::sscanf(lines[i].c_str(), "Smoothing: %d%n", &group, &used) != 1 ||
                used != static_cast<int>(lines[i].size()))
                return fail(i, "expected a smoothing line");
            object.smoothing.push_back(group);
            ++i;
        }
        asc.objects.push_back(object);
    }
    return asc;
}

} // namespace outtest
