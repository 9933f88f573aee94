// Random scenes converted and judged against their own CSG expression: the
// mesh's winding number must be an integer everywhere we look (no holes) and
// agree with the expression's membership, and its volume must match the
// expression's. Scenes come in units from 2^-12 to 2^12 and 0.001 to 1000.
// FACETFORGE_RANDOM_SCENES sets how many scenes each unit gets (the long
// run sets it high).
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "pov/sceneconversion.h"
#include "support/closedmesh.h"
#include "support/randomscene.h"
#include "support/randomscenereader.h"
#include "support/windingnumber.h"
#include "util/objectcounts.h"

namespace {

using randomscene::Point;

int scenesPerUnit(int fallback)
{
    const char* text = std::getenv("FACETFORGE_RANDOM_SCENES");
    return text ? std::max(1, std::atoi(text)) : fallback;
}

// What is wrong with the conversion of a scene, or "" when nothing is.
std::string judge(const randomscene::Scene& scene, std::mt19937_64& rng, bool spatialUnions = false)
{
    std::vector<windingnumber::Polygon> mesh;
    try {
        // As a run without -debug converts: no counts of live objects, which
        // lets the build change trees in place and skip copies.
        ObjectCounts::setCounting(false);
        struct CountingBack {
            ~CountingBack() { ObjectCounts::setCounting(true); }
        } back;
        mesh = sceneconversion::convertScene(scene.text, spatialUnions);
    } catch (const std::exception& e) {
        return std::string("conversion failed: ") + e.what();
    }
    const Vec3 lo = scene.bounds.min, hi = scene.bounds.max;
    const Point size{hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
    const double extent = std::max({size.x, size.y, size.z});
    const double outside = scene.unbounded() ? 1.0 : 0.0;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto uniformPoint = [&] {
        return Point{lo.x + size.x * unit(rng), lo.y + size.y * unit(rng), lo.z + size.z * unit(rng)};
    };

    // Membership and holes: uniform points, points just off the primitives'
    // surfaces, and points far outside everything.
    std::ostringstream problems;
    int holes = 0, wrong = 0;
    for (int i = 0; i < 160; ++i) {
        Point p;
        if (i < 60) {
            p = uniformPoint();
        } else if (i < 150) {
            const auto [on, normal] = scene.surfacePoint(rng);
            const double offset = extent * (unit(rng) < 0.5 ? -1 : 1) * std::pow(10.0, -3.0 + unit(rng));
            p = on + normal * offset;
        } else {
            const Point dir{unit(rng) - 0.5, unit(rng) - 0.5, unit(rng) - 0.5};
            p = Point{lo.x, lo.y, lo.z} + dir * (extent * 50);
        }
        if (scene.margin(p) < extent * 1e-4)
            continue;
        const double w = windingnumber::windingNumber(mesh, {p.x, p.y, p.z});
        const double expected = (scene.contains(p) ? 1.0 : 0.0) - outside;
        if (std::fabs(w - std::round(w)) > 0.01) {
            if (holes++ == 0)
                problems << " winding " << w << " at (" << p.x << ", " << p.y << ", " << p.z << ");";
        } else if (std::round(w) != expected) {
            if (wrong++ == 0)
                problems << " winding " << w << " where " << expected << " was due at (" << p.x << ", " << p.y
                         << ", " << p.z << ");";
        }
    }

    // Volume: the mesh's against a sampled estimate of the expression's.
    const int samples = 20000;
    int in = 0;
    for (int i = 0; i < samples; ++i)
        in += scene.contains(uniformPoint()) ? 1 : 0;
    const double boxVolume = size.x * size.y * size.z;
    const double fraction = static_cast<double>(in) / samples;
    const double expectedVolume = boxVolume * (fraction - outside);
    const double meshVolume = windingnumber::volume(mesh);
    const double tolerance = boxVolume * (5 * std::sqrt(fraction * (1 - fraction) / samples) + 2e-3);
    const bool volumeWrong = std::fabs(meshVolume - expectedVolume) > tolerance;
    if (volumeWrong)
        problems << " volume " << meshVolume << " where " << expectedVolume << " +- " << tolerance << " was due;";
    if (holes == 0 && wrong == 0 && !volumeWrong)
        return "";
    std::ostringstream out;
    out << holes << " fractional, " << wrong << " wrong:" << problems.str();
    return out.str();
}

struct Tally {
    int scenes = 0;
    int failures = 0;
    std::string firstFailure;
};

Tally runScenes(double unitOfScene, int count, std::uint64_t seed, const randomscene::Options& base,
                bool spatialUnions = false)
{
    Tally tally;
    std::mt19937_64 rng(seed);
    randomscene::Options options = base;
    options.unit = unitOfScene;
    for (int i = 0; i < count; ++i) {
        const randomscene::Scene scene = randomscene::generateScene(rng, options);
        const std::string problem = judge(scene, rng, spatialUnions);
        ++tally.scenes;
        if (!problem.empty() && tally.failures++ == 0)
            tally.firstFailure = problem + "\n" + scene.text;
    }
    return tally;
}

// Units listed in FACETFORGE_RANDOM_UNITS (comma-separated), for measuring
// where conversions go wrong; skipped without it.
TEST(RandomScenes, InUnitsListedInTheEnvironment)
{
    const char* list = std::getenv("FACETFORGE_RANDOM_UNITS");
    if (!list)
        GTEST_SKIP() << "FACETFORGE_RANDOM_UNITS is not set";
    std::stringstream units(list);
    std::string unit;
    while (std::getline(units, unit, ',')) {
        const double u = std::stod(unit);
        const Tally t = runScenes(u, scenesPerUnit(30), 20261222, randomscene::Options());
        std::cout << "unit " << u << ": " << t.failures << " of " << t.scenes << " wrong" << std::endl;
        EXPECT_EQ(t.failures, 0) << "unit " << u << ", the first:\n" << t.firstFailure;
    }
}

class RandomScenes : public testing::TestWithParam<double> {};

TEST_P(RandomScenes, AgreeWithTheirExpression)
{
    // The same scenes in every unit: the seed does not depend on it.
    const Tally t = runScenes(GetParam(), scenesPerUnit(30), 20261222, randomscene::Options());
    EXPECT_EQ(t.failures, 0) << t.failures << " of " << t.scenes << " scenes in unit " << GetParam()
                             << " are wrong; the first:\n"
                             << t.firstFailure;
}

// Scenes written at unit 1 whose objects are each scaled by the unit, so
// that the scene's own merges happen at that scale.
TEST(RandomScenes, WrappedInAScaleAgreeWithTheirExpression)
{
    randomscene::Options options;
    options.unitAsScale = true;
    for (double unit : {1.0 / 4096, 0.001, 1000.0, 4096.0}) {
        const Tally t = runScenes(unit, scenesPerUnit(30), 20261223, options);
        EXPECT_EQ(t.failures, 0) << t.failures << " of " << t.scenes << " scenes scaled by " << unit
                                 << " are wrong; the first:\n"
                                 << t.firstFailure;
    }
}

// Scenes of the long run that went wrong, shrunk by hand and read back with
// their expression: each must convert, agree with it and be closed.
TEST(RandomScenes, ShrunkenFailuresAgreeWithTheirExpression)
{
    const struct {
        const char* fault;
        double unit;
        const char* text;
    } cases[] = {
        {"a sliver crossing a cut plane with one corner on each side and one in it, which no cut "
         "could split, was taken for a face in the plane (unit 0.1: \"sdiscard & odiscard should be empty\")",
         0.1, R"(union {
  cylinder { <-0.0463595055, 0.0581521466, 0.0263735987>, <-0.0463595055, 0.193897709, 0.0263735987>, 0.0740635917 9 scale <1.197317, -1.29870784, 0.806618929> rotate <-12.1320496, -86.5514374, -16.1064034> translate <-0.0733874217, 0.0688847303, -0.0687080771> }
  merge { sphere { <-0.0389797911, -0.0571394116, 0.055156786>, 0.0409642123 8 } pyramid { <-0.121276073, -0.099258624, 0.058705762>, <-0.0100179063, 0.0486455485, 0.100201473> } scale <-1.54558599, 0.839766741, -1.19136524> scale <1.19655311, -0.662297487, 1.3806082> rotate <137.203064, 112.034203, -10.2666082> scale <0.671455324, 1.15873134, 0.846465707> }
})"},
        {"a sliver of a sphere lying within the tolerance of a box's side was left alone in a cut "
         "node's list, and the node took its plane, tilted and turned round (unit 10: a crack)",
         10, R"(#declare Part0 = difference { merge { sphere { <3.85355687, 5.57730961, -4.30583382>, 8.51673889 7 scale <0.799586415, 1.1643126, 1.11190999> rotate <-4.22209072, 17.2030087, -84.371933> } box { <-10.2773523, -12.5591593, -13.8970957>, <-5.56923866, 2.21194148, 1.4685812> translate <1, -1.91502392, -3.15877342> translate <3.84065843, -7.15924025, 5.83377075> } translate <-1, -3.85195637, -2.91733217> } box { <-11.3717318, -7.4522028, -4.64275122>, <-4.21575212, 7.29776096, 10.7278585> } }
box { <3.20757818, -0.124310926, -2.1500752>, <10.9491129, 5.37571192, 6.13076782> }
merge { object { Part0 rotate <-0.410890996, -54.8215408, 87.4770279> translate <1.95055115, 4.62552881, 7.89574623> } object { Part0 translate <1.42576945, 1.0539757, 6.36594963> translate <-4.67899036, 3.90415287, -1.8912338> } merge { merge { cone { <2.54149556, -0.908501744, 5.79505873>, 7.64994431, <2.54149556, 5.85658216, 5.79505873>, 2.05109739 6 rotate <-35.8003922, 14.5343676, -1.27639735> } cone { <1.44416893, -4.58826208, 0.669066012>, 2.01246715, <1.44416893, 7.05287075, 0.669066012>, 0 7 scale <0.766552567, -1.5518595, 1.16331434> } rotate <-82.2464828, -85.8314972, -36.1818771> translate <-1.83216107, -6.12124395, -5.18241501> } rotate <136.745056, 69.2115631, -32.9156532> translate <2.13396311, 7.37608671, -7.03340769> } })"},
        {"the same fault, smaller, in a unit where the crack is narrower than the sampling finds",
         1.25, R"(#declare Part0 = merge { sphere { <0.48169460875, 0.69716370125, -0.5382292275>, 1.06459236125 7 scale <0.799586415, 1.1643126, 1.11190999> rotate <-4.22209072, 17.2030087, -84.371933> } box { <-1.2846690375, -1.5698949125, -1.7371369625>, <-0.6961548325, 0.276492685, 0.18357265> translate <0.125, -0.23937799, -0.3948466775> translate <0.48008230375, -0.89490503125, 0.72922134375> } translate <-0.125, -0.48149454625, -0.36466652125> }
box { <0.4009472725, -0.01553886575, -0.2687594>, <1.3686391125, 0.67196399, 0.7663459775> }
merge { object { Part0 rotate <-0.410890996, -54.8215408, 87.4770279> } object { Part0 translate <0.17822118125, 0.1317469625, 0.79574370375> translate <-0.584873795, 0.48801910875, -0.236404225> } merge { cone { <0.317686945, -0.113562718, 0.72438234125>, 0.95624303875, <0.317686945, 0.73207277, 0.72438234125>, 0.25638717375 6 rotate <-35.8003922, 14.5343676, -1.27639735> } cone { <0.18052111625, -0.57353276, 0.0836332515>, 0.25155839375, <0.18052111625, 0.88160884375, 0.0836332515>, 0 7 scale <0.766552567, -1.5518595, 1.16331434> } rotate <-82.2464828, -85.8314972, -36.1818771> translate <-0.22902013375, -0.76515549375, -0.64780187625> rotate <136.745056, 69.2115631, -32.9156532> translate <0.26674538875, 0.92201083875, -0.87917596125> } })"},
        {"a corner of a box's face lay just past the tolerance behind a cylinder's side and the crossing "
         "beside it snapped onto it, so the piece cut off there shrank to a segment; alone in a cell of "
         "the union of the first five rebuilt, it was made a node and the space in front of it outside "
         "(unit 1: the merge of the sixth solid cracked)",
         1, R"(union {
box { <-2.14349365234375, -0.7898083349609375, -0.19209165869140624>, <-0.4347164926757813, 2.642234326171875, 3.3475155810546875> rotate <-32.2610588, 9.29357433, 142.121307> translate <0.7652146240234375, 1.2762982861328125, -1.5791777392578126> rotate <-15.8474579, 146.20343, 62.6985016> }
sphere { <0.5855790966796875, 0.592148603515625, 0.403532087890625>, 0.8641769873046875 8 }
cone { <-0.2085033359375, 0.478849828125, 1.366244794921875>, 0.7005338671875, <-0.2085033359375, 2.9387197509765626, 1.366244794921875>, 0 9 }
sphere { <0.756759462890625, -0.692553701171875, 0.41428005712890625>, 1.5278979541015625 5 }
cylinder { <-1.0071460009765625, 0.33693557958984377, -0.5516054052734375>, <-1.0071460009765625, 3.2867848876953123, -0.5516054052734375>, 1.182988642578125 6 translate <0.49883732421875, -0.840536533203125, -0.07558334619140625> }
sphere { <0.9337703564453125, 1.143807529296875, -0.7597257470703125>, 1.9311029931640624 6 }
})"},
    };
    for (const auto& c : cases) {
        const randomscene::Scene scene = randomscene::readScene(c.text, c.unit);
        std::mt19937_64 rng(20261224);
        EXPECT_EQ(judge(scene, rng), "") << c.fault;
        std::vector<windingnumber::Polygon> mesh;
        try {
            mesh = sceneconversion::convertScene(c.text);
        } catch (const std::exception&) {
            continue; // judge has told
        }
        // Edges may stray from each other by a thousandth of the size: the
        // sliver put whole on one side leaves a seam as wide as the tolerance.
        EXPECT_EQ(closedmesh::uncoveredFraction(mesh, 1e-3), 0.0) << c.fault;
    }
}

// Scenes of many solids, some apart and some overlapping, with unions that
// divide space among them (a third as many scenes as the others: each is
// several times larger).
class RandomScenesOfManySolids : public testing::TestWithParam<double> {};

TEST_P(RandomScenesOfManySolids, AgreeWithTheirExpressionWhenUnionsDivideSpace)
{
    randomscene::Options options;
    options.topLevelObjects = 10;
    options.maxChildren = 6;
    options.maxDepth = 2;
    const Tally t = runScenes(GetParam(), std::max(30, scenesPerUnit(30) / 3), 20261226, options, true);
    EXPECT_EQ(t.failures, 0) << t.failures << " of " << t.scenes << " scenes in unit " << GetParam()
                             << " are wrong; the first:\n"
                             << t.firstFailure;
}

// Rows of solids that each overlap a few neighbours, so that unions cut
// some solids in two to divide space among them.
TEST_P(RandomScenesOfManySolids, AgreeWithTheirExpressionWhenUnionsCutSolids)
{
    randomscene::Options options;
    options.topLevelObjects = 24;
    options.maxChildren = 4;
    options.maxDepth = 2;
    options.rowStep = 0.85;
    options.inverse = false;
    const Tally t = runScenes(GetParam(), std::max(20, scenesPerUnit(30) / 6), 20261228, options, true);
    EXPECT_EQ(t.failures, 0) << t.failures << " of " << t.scenes << " scenes in unit " << GetParam()
                             << " are wrong; the first:\n"
                             << t.firstFailure;
}

// A long run's scene that went wrong, shrunk: united with joins, its solids
// came out with a crack.
TEST(RandomScenesOfManySolids, ShrunkenFailureAgreesWithItsExpression)
{
    const char* text = R"(union { pyramid { <-0.752451122, 0.101712629, -1.27850199>, <0.958420575, 0.954547942, -0.200298697> } sphere { <0.785258532, 0.197192758, -0.764996946>, 0.349835873 5 } difference { box { <-0.773009121, -0.733227611, -0.905464232>, <-0.342191905, -0.226872653, -0.00230231811> rotate <-136.397461, -35.5532379, -29.8212776> } cylinder { <-0.609336257, 0.159869105, 0.0601670481>, <-0.609336257, 1.7534529, 0.0601670481>, 0.321651638 9 } sphere { <0.649137557, 0.775608063, 0.00111670862>, 0.725732207 5 } pyramid { <-0.871008515, 0.166004777, 0.376768023>, <0.797967494, 1.40142548, 1.16612613> } translate <-0.71676147, -0.128549427, -0.355582237> } cylinder { <-0.550721705, 0.124409199, 0.257733524>, <-0.550721705, 1.48777306, 0.257733524>, 0.695192218 8 scale <0.795991302, -1.06451893, 0.997153342> scale <1.1627928, -0.767249584, 1.52829492> } pyramid { <-1.43721139, 0.0562654659, -0.0546157844>, <0.195017129, 0.536241055, 0.929280758> rotate <92.0644302, 87.5460281, -138.285873> } })";
    const randomscene::Scene scene = randomscene::readScene(text, 1.0);
    std::mt19937_64 rng(20261227);
    EXPECT_EQ(judge(scene, rng, true), "");
}

INSTANTIATE_TEST_SUITE_P(Units, RandomScenesOfManySolids, testing::Values(1.0, 1.0 / 4096, 0.001, 4096.0),
                         [](const testing::TestParamInfo<double>& info) {
                             return "unit_" + std::to_string(info.index);
                         });

// The text read back gives the expression it was written from (the reader
// the shrunken failures rely on): the same membership away from the
// surfaces, in every unit.
TEST(RandomScenes, TextReadBackHasTheGeneratedExpression)
{
    std::mt19937_64 rng(20261225);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (double u : {1.0 / 4096, 0.1, 1.0, 10.0, 4096.0}) {
        randomscene::Options options;
        options.unit = u;
        for (int i = 0; i < 20; ++i) {
            const randomscene::Scene written = randomscene::generateScene(rng, options);
            const randomscene::Scene read = randomscene::readScene(written.text, u);
            EXPECT_EQ(read.unbounded(), written.unbounded()) << written.text;
            const Vec3 lo = written.bounds.min, hi = written.bounds.max;
            const double extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
            // The generator's boxes are larger for cylinders (it draws them a
            // second radius it does not use), never smaller.
            const double slack = extent * 1e-6;
            const Vec3 rlo = read.bounds.min, rhi = read.bounds.max;
            EXPECT_TRUE(rlo.x >= lo.x - slack && rlo.y >= lo.y - slack && rlo.z >= lo.z - slack &&
                        rhi.x <= hi.x + slack && rhi.y <= hi.y + slack && rhi.z <= hi.z + slack)
                << written.text;
            int differ = 0;
            for (int k = 0; k < 200; ++k) {
                const randomscene::Point p{lo.x + (hi.x - lo.x) * unit(rng), lo.y + (hi.y - lo.y) * unit(rng),
                                           lo.z + (hi.z - lo.z) * unit(rng)};
                if (written.margin(p) < extent * 1e-4)
                    continue;
                differ += written.contains(p) != read.contains(p) ? 1 : 0;
            }
            EXPECT_EQ(differ, 0) << "unit " << u << ":\n" << written.text;
        }
    }
    EXPECT_THROW(randomscene::readScene("torus { 1, 0.5 }"), std::runtime_error);
    EXPECT_THROW(randomscene::readScene("cylinder { <0, 0, 0>, <1, 0, 0>, 0.5 8 }"), std::runtime_error);
    EXPECT_THROW(randomscene::readScene("box { <0, 0, 0>, <1, 1, 1> rotate <0, 0> }"), std::runtime_error);
}

INSTANTIATE_TEST_SUITE_P(Units, RandomScenes,
                         testing::Values(1.0, 1.0 / 4096, 1.0 / 64, 64.0, 4096.0, 0.001, 0.1, 10.0, 1000.0),
                         [](const testing::TestParamInfo<double>& info) {
                             std::string name = std::to_string(info.param);
                             for (char& c : name)
                                 if (c == '.')
                                     c = '_';
                             return "unit_" + name;
                         });

} // namespace
