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
#include "evaluation/boundaryevaluation.h"
#include "mesh/meshbuilder.h"
#include "mesh/meshmeasures.h"
#include "support/edgecheckreport.h"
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
    if (!clean)
        return buildIndexedMesh(buildScene(*scene, BuildRun(&times)));
    const SceneBoundary boundary = evaluateSceneBoundary(*scene, BuildRun(&times));
    return buildCleanMesh(boundary.faces, boundary.exponent);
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
    EXPECT_TRUE(edges.closedManifold()) << name << "\n" << edges;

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

// Scenes of the long run whose clean surface was not closed. In the first
// two, a pair of triangles back to back lay on an edge of a crack, which the
// hole filling could close only once the pair was gone. In the third, flaps
// of no area hid a sliver of no area that was, once they were gone, the exact
// reverse of the crack left; zipping the crack split the sliver at its own
// corners into two triangles of two corners each.
TEST(CleanRandomScenes, ScenesTheLongRunFoundOpenAreClosed)
{
    const char* scenes[] = {
        "wedge { <-0.842176139, -0.780892134, -0.664530039>, <0.417104036, 0.997175217, -0.192946583> }\n"
        "sphere { <0.457588106, 0.75371784, -0.563227177>, 0.932956934 5 }\n",
        "cone { <0.331372619, -0.469208598, 0.485530615>, 0.475149721, <0.331372619, -0.0053057624, 0.485530615>, 0 5 "
        "rotate <-90.7634125, 159.836182, -179.239349> scale <1.56996036, -0.797464609, 0.884843946> }\n"
        "sphere { <-0.142692819, 0.110072814, -0.0337334163>, 0.335689485 9 translate <0.286597908, 0.0229088105, "
        "-0.750018597> rotate <45.1360664, -59.0814476, -105.135498> }\n",
        "#declare Part0 = merge { cylinder { <-0.72212559, -0.103309378, -0.658337235>, <-0.72212559, 0.879477501, -0.658337235>, 0.241875395 8 scale <0.658809006, 0.637065232, -1.10391533> translate <0.524073184, -0.545322776, 0.125731021> } intersection { cylinder { <0.16270192, -0.354016513, 0.714481771>, <0.16270192, 0.291905284, 0.714481771>, 0.685324192 8 rotate <-83.77211, 135.642197, -137.099319> scale <0.782178342, -1.38981283, 0.755222499> } sphere { <-0.0629585385, 0.0918552876, 0.220848188>, 0.745258391 6 } } rotate <-118.04612, 179.118988, -46.7924652> scale <0.956846118, 1.50236261, 0.617641687> }\n"
        "merge { pyramid { <-0.809332907, -0.174686611, -0.62111491>, <-0.123421274, 0.317433208, 0.443718404> } inverse { union { cylinder { <-0.154693738, -0.683917582, -0.311066628>, <-0.154693738, 0.804832816, -0.311066628>, 0.389069706 9 } box { <-0.873159409, -0.675997376, -0.736593008>, <0.923040271, 0.209477559, 0.220351651> } pyramid { <-0.607551694, -0.53593868, -0.382228017>, <-0.0497708395, 0.0144980913, 0.566268802> scale <1.38497007, 1.14021587, -0.950770378> scale <-0.60036844, 1.56740582, 1.24513435> } } rotate <-84.8295822, -29.1723022, 104.469139> } }\n"
        "object { Part0 }\n",
    };
    std::mt19937_64 rng(20261226);
    for (const char* text : scenes)
        EXPECT_TRUE(compareWithDefault(randomscene::readScene(text), text, rng));
}

} // namespace
