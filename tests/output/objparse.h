#pragma once

// A minimal reader for the OBJ files this system writes, and the geometric
// checks the tests make on them: every face index in range, the enclosed
// volume by signed tetrahedra, closedness by matching directed edges, and
// the winding of each face against its "vn" normal.

#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace outtest {

struct ObjCornerRef {
    int position = -1; // 0-based; -1 when absent
    int texture = -1;
    int normal = -1;
};

struct ParsedObj {
    std::vector<std::array<double, 3>> positions;
    std::vector<std::array<double, 3>> normals;
    std::vector<std::array<double, 2>> texcoords;
    std::vector<std::vector<ObjCornerRef>> faces;
    std::vector<std::string> groups;
    std::vector<int> declaredFaceCounts; // from "# n faces"
    std::string error;                   // empty when every index is in range
};

inline ObjCornerRef parseCorner(const std::string& text)
{
    ObjCornerRef c;
    std::array<std::string, 3> parts;
    std::size_t k = 0;
    for (char ch : text) {
        if (ch == '/') {
            if (++k > 2)
                break;
        } else {
            parts[k] += ch;
        }
    }
    if (!parts[0].empty())
        c.position = std::stoi(parts[0]) - 1;
    if (!parts[1].empty())
        c.texture = std::stoi(parts[1]) - 1;
    if (!parts[2].empty())
        c.normal = std::stoi(parts[2]) - 1;
    return c;
}

inline ParsedObj parseObj(const std::string& text)
{
    ParsedObj obj;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        if (tag == "v") {
            std::array<double, 3> p{};
            words >> p[0] >> p[1] >> p[2];
            obj.positions.push_back(p);
        } else if (tag == "vn") {
            std::array<double, 3> n{};
            words >> n[0] >> n[1] >> n[2];
            obj.normals.push_back(n);
        } else if (tag == "vt") {
            std::array<double, 2> t{};
            words >> t[0] >> t[1];
            obj.texcoords.push_back(t);
        } else if (tag == "f") {
            std::vector<ObjCornerRef> face;
            std::string corner;
            while (words >> corner)
                face.push_back(parseCorner(corner));
            obj.faces.push_back(face);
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
    for (std::size_t f = 0; f < obj.faces.size() && obj.error.empty(); ++f) {
        for (const ObjCornerRef& c : obj.faces[f]) {
            const bool bad = c.position < 0 || c.position >= int(obj.positions.size()) ||
                             (c.normal >= 0 && c.normal >= int(obj.normals.size())) ||
                             (c.texture >= 0 && c.texture >= int(obj.texcoords.size()));
            if (bad) {
                obj.error = "face " + std::to_string(f + 1) + " has an index out of range";
                break;
            }
        }
    }
    return obj;
}

// Volume enclosed by the faces (fan triangles, signed tetrahedra from the origin).
inline double enclosedVolume(const ParsedObj& obj)
{
    double volume = 0.0;
    for (const auto& face : obj.faces) {
        if (face.size() < 3)
            continue;
        const auto& a = obj.positions[face[0].position];
        for (std::size_t i = 1; i + 1 < face.size(); ++i) {
            const auto& b = obj.positions[face[i].position];
            const auto& c = obj.positions[face[i + 1].position];
            volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                       a[2] * (b[0] * c[1] - b[1] * c[0])) /
                      6.0;
        }
    }
    return volume;
}

// Every directed edge between distinct positions is matched by exactly one
// edge running the other way (a closed, consistently wound surface without
// T-junctions).
inline bool closedSurface(const ParsedObj& obj)
{
    std::map<std::pair<int, int>, int> edges;
    for (const auto& face : obj.faces) {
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
inline bool windingMatchesNormals(const ParsedObj& obj)
{
    for (const auto& face : obj.faces) {
        if (face.size() < 3 || face[0].normal < 0)
            return false;
        double n[3] = {0, 0, 0};
        for (std::size_t i = 0; i < face.size(); ++i) {
            const auto& p = obj.positions[face[i].position];
            const auto& q = obj.positions[face[(i + 1) % face.size()].position];
            n[0] += (p[1] - q[1]) * (p[2] + q[2]);
            n[1] += (p[2] - q[2]) * (p[0] + q[0]);
            n[2] += (p[0] - q[0]) * (p[1] + q[1]);
        }
        const auto& vn = obj.normals[face[0].normal];
        if (n[0] * vn[0] + n[1] * vn[1] + n[2] * vn[2] <= 0.0)
            return false;
    }
    return true;
}

} // namespace outtest
