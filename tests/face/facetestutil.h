#pragma once

#include <cmath>
#include <initializer_list>
#include <map>
#include <tuple>
#include <vector>

#include "face/facelist.h"
#include "math/plane.h"
#include "math/vec3.h"
#include "util/objectcounts.h"

namespace facetest {

// A face through the given positions (plane from the first three).
inline Face face(std::initializer_list<Vec3> positions, int faceid = 0)
{
    std::vector<Vertex> vertices;
    for (const Vec3& p : positions)
        vertices.emplace_back(p);
    return Face::make(faceid, std::move(vertices));
}

inline std::vector<Vec3> positions(const FaceImpl& f)
{
    std::vector<Vec3> out;
    for (const Vertex& v : f.vertices())
        out.push_back(v.position());
    return out;
}

// Exact comparison of position sequences (gtest prints them on failure).
inline bool samePositions(const std::vector<Vec3>& a, const std::vector<Vec3>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z)
            return false;
    return true;
}

inline FaceListImpl listOf(std::initializer_list<Face> faces)
{
    FaceListImpl list;
    for (const Face& f : faces)
        list.add(f);
    return list;
}

// The largest value x >= 0 (as a float) that the double sign test still calls
// ZERO: x <= EPSILON * (x + 1). The next float up is POSITIVE.
inline float signBoundary()
{
    float x = static_cast<float>(math::EPSILON);
    while (math::sign(static_cast<double>(x)) != math::ZERO)
        x = std::nextafter(x, 0.0f);
    while (math::sign(static_cast<double>(std::nextafter(x, 1.0f))) == math::ZERO)
        x = std::nextafter(x, 1.0f);
    return x;
}

inline int liveFaces()
{
    return ObjectCounts::counts("FaceImpl").cur;
}

using Key = std::tuple<float, float, float>;
inline Key key(const Vec3& p) { return {p.x, p.y, p.z}; }

// Every edge between distinct positions is used exactly once in each
// direction: the faces close up with consistent orientation.
inline bool isClosedSurface(const FaceListImpl& list)
{
    std::map<std::pair<Key, Key>, int> edges;
    for (const Face& f : list) {
        const auto& v = f->vertices();
        for (std::size_t i = 0; i < v.size(); ++i) {
            const Key a = key(v[i].position());
            const Key b = key(v[(i + 1) % v.size()].position());
            if (a != b)
                ++edges[{a, b}];
        }
    }
    if (edges.empty())
        return false;
    for (const auto& [edge, count] : edges) {
        if (count != 1)
            return false;
        const auto back = edges.find({edge.second, edge.first});
        if (back == edges.end() || back->second != 1)
            return false;
    }
    return true;
}

} // namespace facetest
