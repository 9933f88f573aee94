#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "face/faceimpl.h"
#include "face/facetestutil.h"
#include "math/mathutil.h"
#include "math/matrixpair.h"
#include "math/plane.h"

using facetest::face;

namespace {

// The classification by the vertices one by one, as the tolerance has it.
Classification byVertices(const FaceImpl& f, const Plane& plane)
{
    bool negative = false;
    bool positive = false;
    for (const Vertex& v : f.vertices()) {
        const math::Sign s = math::sign(plane.distance(v.position()));
        negative = negative || s == math::NEGATIVE;
        positive = positive || s == math::POSITIVE;
    }
    if (negative && positive)
        return CLASS_SPANNING;
    if (negative)
        return CLASS_NEGATIVE;
    return positive ? CLASS_POSITIVE : CLASS_COPLANAR;
}

// A convex polygon of n vertices on a circle of the given radius around
// centre, in a random orientation.
Face randomFace(std::mt19937& rng, const Vec3& centre, float radius, int n)
{
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    Vec3 u{unit(rng), unit(rng), unit(rng)};
    Vec3 w{unit(rng), unit(rng), unit(rng)};
    u = normalize(u);
    w = normalize(cross(u, w));
    const Vec3 v = cross(w, u);
    std::vector<Vertex> vertices;
    for (int i = 0; i < n; ++i) {
        const float t = 6.2831853f * float(i) / float(n);
        const Vec3 p = centre + (std::cos(t) * radius) * u + (std::sin(t) * radius) * v;
        vertices.emplace_back(p.x, p.y, p.z);
    }
    // The plane as given: tiny faces have no plane of their own within the
    // tolerance, and classification does not read it.
    return Face::make(0, std::move(vertices), Plane(w.x, w.y, w.z, -dot(w, centre)));
}

} // namespace

// The ball only answers where every vertex agrees, so classify must equal the
// vertex loop for faces of every size and distance, most of all for planes
// that put the nearest vertex just inside or just outside the tolerance.
TEST(FaceBall, ClassifyEqualsTheVertexLoopNearAndFarFromThePlane)
{
    std::mt19937 rng(12);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const double threshold = math::EPSILON / (1.0 - math::EPSILON);
    const double scales[] = {1e-4, 1e-2, 1.0, 30.0, 1e3, 1e5};
    const double offsets[] = {0.0, 0.5, 0.999999, 1.0, 1.000001, 1.5, 10.0, 1e6};
    int decidedFar = 0;
    int decided = 0;
    int nearDecided = 0;
    int cases = 0;
    for (const double scale : scales)
        for (int round = 0; round < 300; ++round) {
            const Vec3 centre{float(scale * unit(rng)), float(scale * unit(rng)), float(scale * unit(rng))};
            // Every third face far smaller than the tolerance, so that the
            // ball has to decide right at its edge.
            const double size = round % 3 == 0 ? 1e-13 : scale;
            const float radius = float(size * (0.01 + 0.5 * (unit(rng) + 1.0)));
            const Face f = randomFace(rng, centre, radius, 3 + round % 6);
            Vec3 n = normalize(Vec3{unit(rng), unit(rng), unit(rng)});
            // The plane through the nearest vertex, then moved by a multiple
            // of the tolerance along its normal, both ways.
            double nearest = INFINITY;
            for (const Vertex& v : f->vertices())
                nearest = std::min(nearest, double(dot(n, v.position())));
            for (const double k : offsets)
                for (const int way : {1, -1}) {
                    const Plane plane(n.x, n.y, n.z, float(-nearest + way * k * threshold));
                    const Classification expected = byVertices(*f, plane);
                    ASSERT_EQ(f->classify(plane), expected)
                        << "scale " << scale << " offset " << k << " way " << way << " round " << round;
                    const int side = FaceBall().side(plane, f->vertices());
                    if (side != 0) {
                        ASSERT_EQ(expected, side > 0 ? CLASS_POSITIVE : CLASS_NEGATIVE);
                        ++decided;
                        nearDecided += std::fabs(k - 1.0) < 1e-5 ? 1 : 0;
                    }
                    ++cases;
                }
            // Well away from the face the ball decides, and decides right.
            for (const int way : {1, -1}) {
                const Plane far(way * n.x, way * n.y, way * n.z,
                                way * float(-nearest + 4.0 * radius + 1.0) + (way < 0 ? -2.0f * radius : 0.0f));
                const int side = FaceBall().side(far, f->vertices());
                ASSERT_EQ(f->classify(far), byVertices(*f, far));
                ASSERT_EQ(byVertices(*f, far), way > 0 ? CLASS_POSITIVE : CLASS_NEGATIVE);
                decidedFar += side == way ? 1 : 0;
            }
        }
    EXPECT_GT(cases, 10000);
    EXPECT_GT(decided, cases / 10); // the far offsets
    EXPECT_GT(nearDecided, 100);   // tiny faces within a millionth of the tolerance's edge
    EXPECT_EQ(decidedFar, 2 * 6 * 300);
}

// The ball is found once; a face whose positions change afterwards must be
// judged by its new positions.
TEST(FaceBall, FollowsChangesOfThePositions)
{
    const Plane x0(1, 0, 0, 0);
    Face f = face({{1, 0, 0}, {2, 0, 0}, {2, 1, 0}});
    EXPECT_EQ(f->classify(x0), CLASS_POSITIVE);

    f.transform(MatrixPair::translation(-5, 0, 0));
    EXPECT_EQ(f->classify(x0), CLASS_NEGATIVE);

    Face copy = f; // a copy of the handle, then a private copy of the face
    copy.detach();
    EXPECT_EQ(copy->classify(x0), CLASS_NEGATIVE);

    copy.edit().addPosition({10, 1, 0});
    EXPECT_EQ(copy->classify(x0), CLASS_SPANNING);
    EXPECT_EQ(f->classify(x0), CLASS_NEGATIVE);

    Face flipped = face({{1, 0, 0}, {2, 0, 0}, {2, 1, 0}});
    EXPECT_EQ(flipped->classify(x0), CLASS_POSITIVE);
    flipped.flip();
    EXPECT_EQ(flipped->classify(x0), CLASS_POSITIVE);
}

// A round polygon of many vertices (one clipped by a fine curved solid) also
// has a disk. A plane tilted against the polygon that passes just beyond its
// rim reaches the ball but not the polygon: the disk decides, and like the
// ball only where every vertex agrees, at every scale and near the tolerance.
TEST(FaceBall, DiskOfAManyVertexFaceDecidesTiltedPlanesAsTheVerticesDo)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const double threshold = math::EPSILON / (1.0 - math::EPSILON);
    const double scales[] = {1e-3, 1.0, 1e3, 1e5};
    const double offsets[] = {0.0, 0.999999, 1.000001, 3.0, 1e3};
    int decided = 0;
    int beyondBall = 0;
    for (const double scale : scales)
        for (int round = 0; round < 200; ++round) {
            const Vec3 centre{float(scale * unit(rng)), float(scale * unit(rng)), float(scale * unit(rng))};
            const float radius = float(scale * (0.05 + 0.5 * (unit(rng) + 1.0)));
            const Face f = randomFace(rng, centre, radius, 8 + round % 300);
            // Tilted by up to about 80 degrees from the polygon's normal.
            const Vec3 own = f->plane().normal();
            const Vec3 n = normalize(own + (2.5f * unit(rng)) * normalize(Vec3{unit(rng), unit(rng), unit(rng)}));
            double nearest = INFINITY;
            for (const Vertex& v : f->vertices())
                nearest = std::min(nearest, double(dot(n, v.position())));
            for (const double k : offsets)
                for (const int way : {1, -1}) {
                    const Plane plane(n.x, n.y, n.z, float(-nearest + way * k * threshold * (1.0 + scale)));
                    const Classification expected = byVertices(*f, plane);
                    ASSERT_EQ(f->classify(plane), expected) << "scale " << scale << " round " << round;
                    const int side = FaceBall().side(plane, f->vertices());
                    if (side == 0)
                        continue;
                    ASSERT_EQ(expected, side > 0 ? CLASS_POSITIVE : CLASS_NEGATIVE);
                    ++decided;
                    // The ball's centre stands off the plane by less than
                    // the polygon's radius: only the disk can have told.
                    const double off = std::fabs(plane.distance(centre));
                    beyondBall += off < 0.9 * radius ? 1 : 0;
                }
        }
    EXPECT_GT(decided, 1200); // most planes beyond the rim by more than the tolerance
    EXPECT_GT(beyondBall, 500);
}
