/*
 * Checks the box tree's plane query against a brute-force scan of the same faces. Spheres of
 * different scale and place supply the faces, and their own planes, plus randomly nudged ones,
 * supply the queries. Tree, face vector and presence flags share one numbering, so an index means
 * the same face in all three. Each removal must therefore go to both the tree and the flags, or
 * the scan would expect faces the tree has dropped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "face/faceboxtree.h"
#include "face/facelist.h"
#include "face/primitivefaces.h"
#include "math/matrixpair.h"

namespace {

// The faces still present with a vertex at or above the limit, by brute force.
std::vector<std::uint32_t> reachingByScan(const std::vector<Face>& faces, const std::vector<bool>& present,
                                          const Plane& plane, double limit)
{
    std::vector<std::uint32_t> out;
    for (std::uint32_t i = 0; i < faces.size(); ++i) {
        if (!present[i])
            continue;
        // One reaching vertex is enough, and stopping there lists the face once. Indexes come out
        // ascending, as std::includes below requires.
        for (const Vertex& v : faces[i]->vertices())
            if (plane.distance(v.position()) >= limit) {
                out.push_back(i);
                break;
            }
    }
    return out;
}

std::vector<Face> sphereAt(double radius, int resolution, const MatrixPair& place)
{
    FaceListImpl list;
    sphereFaces(0, list, 1.0, resolution, resolution, true);
    std::vector<Face> faces;
    // Invalid faces are dropped before numbering, so indexes run without gaps over the faces kept.
    for (const Face& f : list)
        if (f->isValid()) {
            faces.push_back(f);
            faces.back().transform(MatrixPair::scale(static_cast<float>(radius), static_cast<float>(radius),
                                                     static_cast<float>(radius))
                                       .compose(place));
        }
    return faces;
}

struct Case {
    const char* name;
    double radius;
    MatrixPair place;
};

// The query must find every reaching face, whatever the scale and place:
// the tangent planes of a fine sphere (where the turned boxes do the
// pruning), random planes, and the same after faces are taken out.
TEST(FaceBoxTree, FindsEveryFaceThatReachesThePlane)
{
    const Case cases[] = {
        {"unit", 1.0, MatrixPair()},
        {"far and large", 3e4, MatrixPair::translation(1e6f, -2e5f, 7e5f)},
        {"tiny", 1e-3, MatrixPair::translation(0.25f, 0.5f, -0.125f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Face> faces = sphereAt(c.radius, 48, c.place);
        FaceBoxTree tree(faces);
        std::vector<bool> present(faces.size(), true);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> unit(-1.0, 1.0);
        std::vector<Plane> planes;
        for (const Face& f : faces)
            planes.push_back(f->plane());
        for (int k = 0; k < 200; ++k) {
            Plane p = faces[random() % faces.size()]->plane();
            p.a += static_cast<float>(0.05 * unit(random));
            // The offset grows with the radius, so the nudge is in proportion on every sphere. The
            // changed normal is not rescaled; scan and tree get the same plane, so their answers
            // stay comparable.
            p.d += static_cast<float>(0.01 * c.radius * unit(random));
            planes.push_back(p);
        }
        // Round 0 queries all faces, round 1 what is left once indexes 0, 3, 6 and so on are gone.
        for (int round = 0; round < 2; ++round) {
            std::size_t found = 0;
            for (std::size_t k = 0; k < planes.size(); ++k) {
                // A negative limit also takes in vertices behind the plane: at radius 3e4 the
                // second one is -600.
                for (const double limit : {-1e-5, -0.02 * c.radius}) {
                    std::vector<std::uint32_t> got;
                    tree.collectReaching(planes[k], limit, got);
                    std::sort(got.begin(), got.end());
                    const std::vector<std::uint32_t> want = reachingByScan(faces, present, planes[k], limit);
                    // The tree may return extra faces, but must not miss one the scan found.
                    ASSERT_TRUE(std::includes(got.begin(), got.end(), want.begin(), want.end()))
                        << "plane " << k << " limit " << limit;
                    for (const std::uint32_t i : got)
                        ASSERT_TRUE(present[i]) << "a removed face came back";
                    found += want.size();
                }
            }
            EXPECT_GT(found, planes.size()); // the planes do reach faces
            for (std::uint32_t i = 0; i < faces.size(); i += 3) {
                tree.remove(i);
                present[i] = false;
            }
        }
    }
}

} // namespace
