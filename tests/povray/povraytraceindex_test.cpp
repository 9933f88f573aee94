#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "face/primitivefaces.h"
#include "povray/povraytraceindex.h"

namespace {

// Every face in order, nearest hit first found: what the index must answer.
PovrayTraceIndex::Hit everyFace(const FaceList& faces, const Vec3d& o, const Vec3d& d)
{
    PovrayTraceIndex::Hit hit;
    double best = std::numeric_limits<double>::infinity();
    for (const Face& f : *faces) {
        const auto& v = f->vertices();
        Vec3d n;
        for (size_t i = 0; i < v.size(); ++i) {
            const Vec3d a(v[i].position()), b(v[(i + 1) % v.size()].position());
            n.x += (a.y - b.y) * (a.z + b.z);
            n.y += (a.z - b.z) * (a.x + b.x);
            n.z += (a.x - b.x) * (a.y + b.y);
        }
        const double denom = dot(n, d);
        if (denom == 0.0)
            continue;
        const double t = dot(n, Vec3d(v[0].position()) - o) / denom;
        if (!(t > 1e-9) || t >= best)
            continue;
        const Vec3d p = o + d * t;
        bool within = true;
        for (size_t i = 0; i < v.size() && within; ++i) {
            const Vec3d a(v[i].position()), b(v[(i + 1) % v.size()].position());
            within = dot(cross(b - a, p - a), n) >= -1e-12 * dot(n, n);
        }
        if (within) {
            best = t;
            hit = {true, p, normalize(n)};
        }
    }
    return hit;
}

} // namespace

// Boxes side by side and a cylinder, whose faces meet at shared edges (ties
// between faces at the same t), plus a large floor cut into thin wedges
// around a point as a merge leaves it: random rays from inside and outside
// get exactly the answer of testing every face in order.
TEST(PovrayTraceIndex, AnswersAsTestingEveryFace)
{
    FaceList faces = FaceList::make();
    for (int i = 0; i < 6; ++i)
        faces.edit().appendValid(*boxFaces(Bounds({float(i), 0, 0}, {float(i) + 1, 1, 1}), 0));
    faces.edit().appendValid(*cylinderFaces(0, 0.5, 0.5, 16, -1, 3, true));
    const int wedges = 64;
    for (int k = 0; k < wedges; ++k) {
        const double a0 = 2 * 3.141592653589793 * k / wedges, a1 = 2 * 3.141592653589793 * (k + 1) / wedges;
        std::vector<Vertex> corners{Vertex(Vec3(3, -2, 0.5f)),
                                    Vertex(Vec3(float(3 + 1000 * std::cos(a1)), -2, float(0.5 + 1000 * std::sin(a1)))),
                                    Vertex(Vec3(float(3 + 1000 * std::cos(a0)), -2, float(0.5 + 1000 * std::sin(a0))))};
        faces.edit().add(Face::make(0, std::move(corners)));
    }
    const PovrayTraceIndex index(faces);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> in(-3, 8);
    int hits = 0;
    for (int i = 0; i < 4000; ++i) {
        const Vec3d o(in(random), in(random) * 0.5, in(random) * 0.3);
        // A quarter of the rays along an axis, as scenes often trace.
        const Vec3d d = i % 4 == 0 ? Vec3d(0, -1, 0) : Vec3d(in(random), in(random), in(random));
        const PovrayTraceIndex::Hit want = everyFace(faces, o, d);
        const PovrayTraceIndex::Hit got = index.nearest(o, d);
        ASSERT_EQ(got.found, want.found) << i;
        if (!want.found)
            continue;
        ++hits;
        EXPECT_EQ(got.point.x, want.point.x) << i;
        EXPECT_EQ(got.point.y, want.point.y) << i;
        EXPECT_EQ(got.point.z, want.point.z) << i;
        EXPECT_EQ(got.normal.x, want.normal.x) << i;
        EXPECT_EQ(got.normal.y, want.normal.y) << i;
        EXPECT_EQ(got.normal.z, want.normal.z) << i;
    }
    EXPECT_GT(hits, 1000);
    // Nothing to hit.
    EXPECT_FALSE(PovrayTraceIndex(FaceList()).nearest({0, 0, 0}, {1, 0, 0}).found);
    EXPECT_FALSE(PovrayTraceIndex(FaceList::make()).nearest({0, 0, 0}, {1, 0, 0}).found);
}
