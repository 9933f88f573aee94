#pragma once

// A reader for OBJ files as tests see them: the pools, each face both as
// corner indices and as a polygon of positions, the groups and the "# N
// faces" counts; and the checks made on them: closedness by matching
// directed edges, and the winding of each face against its "vn" normal.

#include <array>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/geometrycheck.h"

namespace geometrycheck {

struct ObjCornerRef {
    int position = -1; // 0-based; -1 when absent
    int texture = -1;
    int normal = -1;
};

struct ObjFile {
    std::vector<P3> positions;
    std::vector<P3> normals;
    std::vector<std::array<double, 2>> texcoords;
    std::vector<std::vector<ObjCornerRef>> corners; // per face
    Surface faces;                                  // per face, its corners' positions
    std::vector<std::string> groups;
    std::vector<int> declaredFaceCounts; // from "# n faces"
    std::string error;                   // why the text is not a valid OBJ
    bool readable = false;               // read, and every index in range
};

namespace objdetail {

// 1-based, or negative from the end of the pool so far; 0 when absent.
inline int resolve(int index, std::size_t poolSize)
{
    if (index == 0)
        return -1;
    return index < 0 ? static_cast<int>(poolSize) + index : index - 1;
}

inline P3 readPoint(std::istringstream& words)
{
    P3 p;
    words >> p.x >> p.y >> p.z;
    return p;
}

} // namespace objdetail

inline ObjFile parseObj(const std::string& text)
{
    ObjFile obj;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        if (tag == "v") {
            obj.positions.push_back(objdetail::readPoint(words));
        } else if (tag == "vn") {
            obj.normals.push_back(objdetail::readPoint(words));
        } else if (tag == "vt") {
            std::array<double, 2> t{};
            words >> t[0] >> t[1];
            obj.texcoords.push_back(t);
        } else if (tag == "f") {
            std::vector<ObjCornerRef> face;
            Polygon polygon;
            std::string corner;
            while (words >> corner) {
                // v, v/t, v//n or v/t/n
                int index[3] = {0, 0, 0};
                std::size_t start = 0;
                for (int k = 0; k < 3; ++k) {
                    const std::size_t slash = corner.find('/', start);
                    const std::string part = corner.substr(start, slash == std::string::npos ? slash : slash - start);
                    if (!part.empty())
                        index[k] = std::stoi(part);
                    if (slash == std::string::npos)
                        break;
                    start = slash + 1;
                }
                ObjCornerRef ref;
                ref.position = objdetail::resolve(index[0], obj.positions.size());
                ref.texture = objdetail::resolve(index[1], obj.texcoords.size());
                ref.normal = objdetail::resolve(index[2], obj.normals.size());
                const bool inRange = ref.position >= 0 && ref.position < int(obj.positions.size()) &&
                                     ref.texture < int(obj.texcoords.size()) && ref.normal < int(obj.normals.size());
                if (!inRange && obj.error.empty())
                    obj.error = "face " + std::to_string(obj.corners.size() + 1) + " has an index out of range";
                if (inRange)
                    polygon.push_back(obj.positions[static_cast<std::size_t>(ref.position)]);
                face.push_back(ref);
            }
            obj.corners.push_back(std::move(face));
            obj.faces.push_back(std::move(polygon));
        } else if (tag == "g") {
            std::string name;
            words >> name;
            obj.groups.push_back(name);
        } else if (tag == "#") {
            int n = 0;
            std::string word;
            if (words >> n >> word && word == "faces")
                obj.declaredFaceCounts.push_back(n);
        }
    }
    obj.readable = obj.error.empty();
    return obj;
}

// The file's content parsed; not readable when it cannot be opened.
inline ObjFile readObj(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ObjFile missing;
        missing.error = "cannot open " + path;
        return missing;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseObj(text.str());
}

// Every directed edge between distinct positions is matched by exactly one
// edge running the other way (a closed, consistently wound surface without
// T-junctions).
inline bool closedSurface(const ObjFile& obj)
{
    std::map<std::pair<int, int>, int> edges;
    for (const auto& face : obj.corners) {
        for (std::size_t i = 0; i < face.size(); ++i) {
            const int a = face[i].position;
            const int b = face[(i + 1) % face.size()].position;
            if (a != b)
                ++edges[{a, b}];
        }
    }
    for (const auto& [edge, count] : edges) {
        auto back = edges.find({edge.second, edge.first});
        if (count != 1 || back == edges.end() || back->second != 1)
            return false;
    }
    return true;
}

// The Newell normal of each face points the way of its first corner's "vn".
inline bool windingMatchesNormals(const ObjFile& obj)
{
    for (std::size_t f = 0; f < obj.corners.size(); ++f) {
        const auto& face = obj.corners[f];
        if (face.size() < 3 || face[0].normal < 0)
            return false;
        if (dot(newell(obj.faces[f]), obj.normals[static_cast<std::size_t>(face[0].normal)]) <= 0.0)
            return false;
    }
    return true;
}

} // namespace geometrycheck
