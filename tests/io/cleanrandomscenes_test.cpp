// The clean conversion of random scenes (all primitives, operations,
// references and transforms of the scene generator) against the default
// conversion of the same scene: closed 2-manifold, the same volume (within
// 5e-6, relative), and the same winding number wherever the default's is clearly whole.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "clean/cleansurface.h"
#include "csg/csgscene.h"
#include "mesh/meshbuilder.h"
#include "mesh/meshmeasures.h"
#include "pov/povparser.h"
// g++ 12 misreads the generator's string building as an overlapping copy
// once it is inlined here (GCC bug 105329).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#include "support/randomscene.h"
#pragma GCC diagnostic pop

namespace {

IndexedMesh convert(const std::string& text, bool clean)
{
    std::ostringstream warnings;
    std::unique_ptr<CsgGroup> scene(parseScene(text.c_str(), "scene.pov", warnings));
    CsgTime times;
    const SpaceNodePtr tree = buildScene(*scene, BuildRun(&times).withBalancedMerges(clean));
    return clean ? buildCleanMesh(tree) : buildIndexedMesh(tree);
}

int sceneCount()
{
    const char* text = std::getenv("FACETFORGE_RANDOM_SCENES");
    return text ? std::max(1, std::atoi(text)) : 40;
}

TEST(CleanRandomScenes, ClosedWithTheDefaultSolid)
{
    std::mt19937_64 rng(20261222);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int compared = 0;
    for (int i = 0; i < sceneCount(); ++i) {
        const randomscene::Scene scene = randomscene::generateScene(rng);
        const IndexedMesh plain = convert(scene.text, false);
        const IndexedMesh clean = convert(scene.text, true);
        std::ostringstream label;
        label << "scene " << i << ":\n" << scene.text;
        const std::string name = label.str();
        if (plain.polygonCount() == 0) {
            EXPECT_EQ(clean.polygonCount(), 0u) << name;
            continue;
        }
        ++compared;
        const MeshEdgeCheck edges = checkEdges(clean);
        EXPECT_TRUE(edges.closedManifold()) << name << "\n" << edges.unpaired << " unpaired, " << edges.repeated << " repeated";

        const Vec3 lo = scene.bounds.min, hi = scene.bounds.max;
        const double extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
        const double volume = meshVolume(plain);
        // Within 2e-7 for all but one scene of the first 150, which is off by
        // 2e-6: one of its regions covers a gap of 1e-5 between the default's
        // fragments.
        EXPECT_NEAR(meshVolume(clean), volume, 5e-6 * std::max(std::fabs(volume), extent * extent * extent * 1e-3)) << name;

        int probed = 0;
        for (int k = 0; k < 60; ++k) {
            const std::array<double, 3> p{lo.x + (hi.x - lo.x) * unit(rng), lo.y + (hi.y - lo.y) * unit(rng),
                                          lo.z + (hi.z - lo.z) * unit(rng)};
            if (scene.margin({p[0], p[1], p[2]}) < extent * 1e-4)
                continue;
            const double w = windingNumber(plain, p);
            if (std::fabs(w - std::round(w)) > 0.05)
                continue;
            ++probed;
            EXPECT_NEAR(windingNumber(clean, p), std::round(w), 0.05) << name << "\nat " << p[0] << " " << p[1] << " " << p[2];
        }
        EXPECT_GT(probed, 20) << name;
    }
    EXPECT_GT(compared, sceneCount() / 2);
}

} // namespace
