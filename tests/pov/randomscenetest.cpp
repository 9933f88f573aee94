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
#include "support/randomscene.h"
#include "support/windingnumber.h"

namespace {

using randomscene::Point;

int scenesPerUnit(int fallback)
{
    const char* text = std::getenv("FACETFORGE_RANDOM_SCENES");
    return text ? std::max(1, std::atoi(text)) : fallback;
}

// What is wrong with the conversion of a scene, or "" when nothing is.
std::string judge(const randomscene::Scene& scene, std::mt19937_64& rng)
{
    std::vector<windingnumber::Polygon> mesh;
    try {
        mesh = sceneconversion::convertScene(scene.text);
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

Tally runScenes(double unitOfScene, int count, std::uint64_t seed, const randomscene::Options& base)
{
    Tally tally;
    std::mt19937_64 rng(seed);
    randomscene::Options options = base;
    options.unit = unitOfScene;
    for (int i = 0; i < count; ++i) {
        const randomscene::Scene scene = randomscene::generateScene(rng, options);
        const std::string problem = judge(scene, rng);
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
