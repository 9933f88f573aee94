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
#include "support/randomscenereader.h"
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

// The clean conversion of the scene against its default one; false when the
// default is empty (and the clean one must be too).
bool compareWithDefault(const randomscene::Scene& scene, const std::string& name, std::mt19937_64& rng)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const IndexedMesh plain = convert(scene.text, false);
    const IndexedMesh clean = convert(scene.text, true);
    if (plain.polygonCount() == 0) {
        EXPECT_EQ(clean.polygonCount(), 0u) << name;
        return false;
    }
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
    return true;
}

TEST(CleanRandomScenes, ClosedWithTheDefaultSolid)
{
    std::mt19937_64 rng(20261222);
    int compared = 0;
    for (int i = 0; i < sceneCount(); ++i) {
        const randomscene::Scene scene = randomscene::generateScene(rng);
        std::ostringstream label;
        label << "scene " << i << ":\n" << scene.text;
        compared += compareWithDefault(scene, label.str(), rng) ? 1 : 0;
    }
    EXPECT_GT(compared, sceneCount() / 2);
}

// Scenes of the long run whose clean surface kept a hole: a pair of triangles
// back to back lay on an edge of a crack, which the hole filling could close
// only once the pair was gone.
TEST(CleanRandomScenes, CracksBehindBackToBackPairsAreClosed)
{
    const char* scenes[] = {
        "wedge { <-0.842176139, -0.780892134, -0.664530039>, <0.417104036, 0.997175217, -0.192946583> }\n"
        "sphere { <0.457588106, 0.75371784, -0.563227177>, 0.932956934 5 }\n",
        "cone { <0.331372619, -0.469208598, 0.485530615>, 0.475149721, <0.331372619, -0.0053057624, 0.485530615>, 0 5 "
        "rotate <-90.7634125, 159.836182, -179.239349> scale <1.56996036, -0.797464609, 0.884843946> }\n"
        "sphere { <-0.142692819, 0.110072814, -0.0337334163>, 0.335689485 9 translate <0.286597908, 0.0229088105, "
        "-0.750018597> rotate <45.1360664, -59.0814476, -105.135498> }\n",
    };
    std::mt19937_64 rng(20261226);
    for (const char* text : scenes)
        EXPECT_TRUE(compareWithDefault(randomscene::readScene(text), text, rng));
}

} // namespace
