#pragma once

// Small helpers shared by the output tests: faces and lists from literal
// coordinates, hand-made trees, and a scratch folder for written files.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "face/facelist.h"
#include "face/partition.h"
#include "math/vertex.h"
#include "space/spaceleaf.h"
#include "space/spacepartition.h"

namespace outtest {

struct Corner {
    float x, y, z;
    float u = 0.0f, v = 0.0f;
};

// A face through the corners; the plane comes from the first three.
inline Face face(std::initializer_list<Corner> corners, int faceid = 0)
{
    std::vector<Vertex> vertices;
    for (const Corner& c : corners) {
        Vertex vertex(c.x, c.y, c.z);
        vertex.u = c.u;
        vertex.v = c.v;
        vertices.push_back(vertex);
    }
    return Face::make(faceid, std::move(vertices));
}

// A face with an explicit plane (for polygons too small to define one).
inline Face faceWithPlane(std::initializer_list<Corner> corners, const Plane& plane, int faceid = 0)
{
    std::vector<Vertex> vertices;
    for (const Corner& c : corners)
        vertices.emplace_back(c.x, c.y, c.z);
    return Face::make(faceid, std::move(vertices), plane);
}

// A list holding the faces as given (add keeps even invalid faces).
inline FaceList list(std::initializer_list<Face> faces)
{
    FaceList result = FaceList::make();
    for (const Face& f : faces)
        result.edit().add(f);
    return result;
}

// The unit square in z = 0 facing +z, counter-clockwise from the origin.
inline Face unitSquare(float z = 0.0f, int faceid = 0)
{
    return face({{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}}, faceid);
}

// A partition node holding the lists, with the given children.
inline SpaceNodePtr node(FaceList parallel, FaceList opposite, SpaceNodePtr negative,
                         SpaceNodePtr positive, const Plane& plane = Plane(0, 0, 1, 0))
{
    Partition p(plane, std::move(parallel), std::move(opposite));
    return SpaceNodePtr(new SpacePartition(p, negative, positive));
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fresh folder under the system's temporary folder, removed afterwards.
class ScratchDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        static std::atomic<int> serial{0};
        dir_ = std::filesystem::temp_directory_path() /
               ("ff_output_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

} // namespace outtest
