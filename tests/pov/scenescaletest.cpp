// The same scene in another unit gives the same solid: unit solids at every
// power of two from 2^-20 to 2^20 keep their mesh exactly, simple scenes in
// thousandths and thousands keep their triangle counts and stay closed, and
// what cannot be held in single precision is refused clearly.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "csg/csgscene.h"
#include "pov/povparser.h"
#include "pov/sceneconversion.h"
#include "support/closedmesh.h"

namespace {

using sceneconversion::convertScene;
using sceneconversion::triangleCount;

std::string number(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

std::string errorOf(const std::string& text)
{
    try {
        convertScene(text);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

TEST(SceneScale, UnitSolidsKeepTheirMeshAtEveryPowerOfTwo)
{
    // Written with a scale, and with the lengths themselves in the unit
    // (a sphere's radius stays above the zero-radius tolerance from 2^-16).
    struct Case {
        const char* name;
        std::string (*scene)(double f);
        int lowest;
    } cases[] = {
        {"box scaled", [](double f) { return "box { <0,0,0>, <1,1,1> scale <" + number(f) + "," + number(f) + "," + number(f) + "> }"; }, -20},
        {"sphere scaled", [](double f) { return "sphere { <0,0,0>, 1 scale <" + number(f) + "," + number(f) + "," + number(f) + "> }"; }, -20},
        {"box in the unit", [](double f) { return "box { <0,0,0>, <" + number(f) + "," + number(f) + "," + number(f) + "> }"; }, -20},
        {"sphere in the unit", [](double f) { return "sphere { <0,0,0>, " + number(f) + " }"; }, -16},
        {"moved sphere in the unit", [](double f) { return "sphere { <" + number(f) + ",0,0>, " + number(f / 2) + " 12 translate <0," + number(f) + ",0> }"; }, -15},
    };
    for (const Case& c : cases) {
        const auto reference = convertScene(c.scene(1.0));
        ASSERT_FALSE(reference.empty()) << c.name;
        for (int k = c.lowest; k <= 20; ++k) {
            const auto mesh = convertScene(c.scene(std::ldexp(1.0, k)));
            ASSERT_EQ(mesh.size(), reference.size()) << c.name << " at 2^" << k;
            for (size_t i = 0; i < mesh.size(); ++i) {
                ASSERT_EQ(mesh[i].size(), reference[i].size()) << c.name << " at 2^" << k << " polygon " << i;
                for (size_t j = 0; j < mesh[i].size(); ++j)
                    for (int axis = 0; axis < 3; ++axis)
                        ASSERT_EQ(mesh[i][j][axis], std::ldexp(reference[i][j][axis], k))
                            << c.name << " at 2^" << k << " polygon " << i << " vertex " << j;
            }
        }
    }
}

TEST(SceneScale, SimpleScenesInThousandthsAndThousandsKeepTheirTriangles)
{
    const char* scenes[] = {
        "box { <0,0,0>, <1,1,1> }",
        "sphere { <0.2,0,0>, 0.8 }",
        "cylinder { <0,0,0>, <0,1.5,0>, 0.5 rotate <30,20,10> }",
        "cone { <0,0,0>, 0.7, <0,1,0>, 0.2 }",
        "pyramid { <0,0,0>, <2,1,1> }",
        "wedge { <-1,0,0>, <1,1,2> scale <1,-1,1> }",
        "difference { box { <-1,-1,-1>, <1,1,1> } sphere { <0,0,0>, 1.2 } }",
        "union { box { <0,0,0>, <1,1,1> } sphere { <1,1,1>, 0.5 } cylinder { <0,0,0>, <1,2,0>, 0.3 } }",
        "intersection { box { <-1,-1,-1>, <1,1,1> } sphere { <0.3,0,0>, 1.3 } }",
        "intersection { box { <-1,-1,-1>, <1,1,1> } inverse { cylinder { <0,-2,0>, <0,2,0>, 0.5 } } }",
    };
    for (const char* scene : scenes) {
        const size_t expected = triangleCount(convertScene(scene));
        ASSERT_GT(expected, 0u) << scene;
        for (double unit : {1000.0, 0.001}) {
            const std::string text = "union { " + std::string(scene) + " scale <" + number(unit) + "," +
                                     number(unit) + "," + number(unit) + "> }";
            const auto mesh = convertScene(text);
            EXPECT_EQ(triangleCount(mesh), expected) << text;
            EXPECT_LT(closedmesh::uncoveredFraction(mesh), 1e-6) << text;
        }
    }
}

TEST(SceneScale, ScenesInsideTheRangeAreLeftAlone)
{
    struct Case {
        const char* scene;
        int exponent;
    } cases[] = {
        {"box { <0,0,0>, <1,1,1> }", 0},
        {"box { <-30,0,0>, <1,1,1> }", 0},
        {"sphere { <0,0,0>, 0.3 }", 0},
        {"union { box { <0,0,0>, <0.01,0.01,0.01> } box { <1,1,1>, <2,2,2> } }", 0},
        {"box { <0,0,0>, <1,1,1> scale <40,1,1> }", -3},
        {"box { <0,0,0>, <0.1,0.1,0.1> }", 6},
        {"sphere { <5000,0,0>, 1 }", -10},
        {"#declare B = box { <0,0,0>, <1,1,1> scale <100,100,100> } object { B translate <1,0,0> }", -4},
        {"torus { 1, 0.2 } plane { <0,1,0>, 5 }", 0},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CsgGroup> scene(parseScene(c.scene));
        EXPECT_EQ(sceneScaleExponent(*scene), c.exponent) << c.scene;
    }
}

TEST(SceneScale, SmallSolidsInFineUnitsConvert)
{
    struct Case {
        const char* scene;
        double volume;
    } cases[] = {
        {"box { <0,0,0>, <0.01,0.01,0.01> }", 1e-6},
        {"sphere { <0,0,0>, 0.012 }", 4.0 / 3 * M_PI * 0.012 * 0.012 * 0.012},
        {"union { box { <0,0,0>, <2,2,2> } sphere { <3,3,3>, 0.012 } }", 8 + 4.0 / 3 * M_PI * 0.012 * 0.012 * 0.012},
        {"difference { box { <0,0,0>, <1,1,1> } box { <0.5,0.5,0.5>, <0.502,0.502,2> } }", 1 - 0.002 * 0.002 * 0.5},
        {"box { <4990,0,-5000>, <5010,20,-4980> }", 8000},
        // Long and thin: sized by their length, the discs were too small to
        // take a plane from; they are made at their radius instead.
        {"cylinder { <0,0,0>, <0,1,0>, 0.01 }", M_PI * 1e-4},
        {"cone { <0,0,0>, 0.01, <0,2,0>, 0.005 }", M_PI * 2 / 3 * (1e-4 + 5e-5 + 2.5e-5)},
        {"union { box { <0,0,0>, <100,1,1> } cylinder { <0,2,0>, <100,2,0>, 0.05 } }", 100 + M_PI * 0.0025 * 100},
        {"union { box { <0,0,0>, <1000,1,1> } cylinder { <0,2,0>, <1000,2,0>, 0.5 } }", 1000 + M_PI * 0.25 * 1000},
    };
    for (const auto& c : cases) {
        const auto mesh = convertScene(c.scene);
        // The sphere is a tessellation, a little smaller than the true one.
        EXPECT_NEAR(windingnumber::volume(mesh) / c.volume, 1.0, 0.05) << c.scene;
        EXPECT_LT(closedmesh::uncoveredFraction(mesh), 1e-6) << c.scene;
    }
}

// A solid smaller than the tolerance at its place (a small sphere 10^14 from
// the origin, as in POV-Ray's float5) cannot keep its shape in single
// precision. Sized by its distance, its group's frame put the other parts
// below the tolerance, and two overlapping spheres beside it were not merged
// (their volumes added up). Such a part no longer sizes frames.
TEST(SceneScale, ATinySolidFarOutLeavesTheOthersMerged)
{
    const std::string nearSpheres = "sphere { <0,0,0>, 0.125 } sphere { <0.02,0,0>, 0.125 }";
    const double expected = windingnumber::volume(convertScene("union { " + nearSpheres + " }"));
    ASSERT_GT(expected, 0.0);
    for (const char* far : {"sphere { <0,1e14,0>, 0.125 }", "sphere { <-3e13,0,0>, 2 }"}) {
        const auto mesh = convertScene("union { " + nearSpheres + " " + far + " }");
        std::vector<windingnumber::Polygon> near;
        for (const auto& poly : mesh)
            if (std::fabs(poly[0][0]) < 1 && std::fabs(poly[0][1]) < 1)
                near.push_back(poly);
        EXPECT_NEAR(windingnumber::volume(near), expected, 1e-9 * expected) << far;
    }
}

// A disc's plane comes from its first three corners; with hundreds of
// segments they lie within the tolerance of a line at a unit radius. Such a
// cylinder or cone is refused before any work, with the count that would do.
TEST(SceneScale, CylindersAndConesOfTooManySegmentsAreRefusedClearly)
{
    const struct {
        const char* scene;
        const char* message;
    } cases[] = {
        {"cylinder { <0,0,0>, <0,1,0>, 1 400 }",
         "cannot create cylinder; segment count 400 is too fine for its radius 1 (at most 319)."},
        {"difference { box { <-2,-1,-2>, <2,3,2> } cone { <0,-2,0>, 0.25, <0,4,0>, 0 4096 } }",
         "cannot create cone; segment count 4096 is too fine for its radius 0.25 (at most 319)."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.scene), c.message) << c.scene;
    // Just below the count named, it builds.
    const auto mesh = convertScene("cylinder { <0,0,0>, <0,1,0>, 1 319 }");
    EXPECT_NEAR(windingnumber::volume(mesh), 0.5 * 319 * std::sin(2 * M_PI / 319), 1e-5);
    EXPECT_LT(closedmesh::uncoveredFraction(mesh), 1e-6);
}

TEST(SceneScale, HugeSolidsWithinSinglePrecisionConvert)
{
    struct Case {
        const char* scene;
        double volume;
        double tolerance; // relative
    } cases[] = {
        {"box { <0,0,0>, <3e38,1,1> }", 3e38, 1e-6},
        // a coarse tessellation, smaller than the true sphere
        {"sphere { <1e20,0,0>, 1e20 8 rotate <0,45,0> }", 4.0 / 3 * M_PI * 1e60, 0.2},
        {"box { <0,0,0>, <1,1,1> scale <1e12,1e12,1e12> }", 1e36, 1e-6},
        {"difference { box { <-1e30,-1e30,-1e30>, <1e30,1e30,1e30> } box { <0,0,0>, <2e30,2e30,2e30> } }", 7e90, 1e-6},
    };
    for (const auto& c : cases) {
        const auto mesh = convertScene(c.scene);
        EXPECT_NEAR(windingnumber::volume(mesh) / c.volume, 1.0, c.tolerance) << c.scene;
        EXPECT_LT(closedmesh::uncoveredFraction(mesh), 1e-6) << c.scene;
    }
}

TEST(SceneScale, WarningsShowTheSceneAsWritten)
{
    // Scaled scenes, whose faceless primitives must still be named by the
    // coordinates written.
    testing::internal::CaptureStderr();
    convertScene("union { box { <0,0,0>, <1000,1000,1000> } sphere { <5,5,5>, 1 2 } "
                 "cylinder { <0,0,0>, <0,1,0>, 1 2 } cone { <1,1,1>, 1, <1,1,1>, 0 } }");
    convertScene("union { box { <0,0,0>, <0.001,0.001,0.001> } sphere { <0.002,0,0>, 0.001 2 } }");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "warning: sphere at <5, 5, 5> with resolution 2 has no faces; it adds no geometry.\n"
              "warning: cylinder from <0, 0, 0> to <0, 1, 0> with 2 segments has no faces; it adds no geometry.\n"
              "warning: cone from <1, 1, 1> to <1, 1, 1> has no faces (its end points coincide); it adds no geometry.\n"
              "warning: sphere at <0.002, 0, 0> with resolution 2 has no faces; it adds no geometry.\n");
}

TEST(SceneScale, CoordinatesBeyondSinglePrecisionAreRefused)
{
    const std::string beyond = "the scene reaches coordinates beyond the range of single precision.";
    struct Case {
        const char* scene;
        std::string error;
    } cases[] = {
        {"box { <0,0,0>, <3e38,1,1> translate <1e38,0,0> }", beyond},
        {"box { <0,0,0>, <3e38,1,1> scale <1.5,1,1> }", beyond},
        {"box { <0,0,0>, <3e38,1,1> }", ""},
        {"sphere { <0,0,0>, 1 scale <1e30,1e30,1e30> scale <1e30,1e30,1e30> }", beyond},
        {"union { box { <0,0,0>, <1,1,1> translate <3e38,3e38,0> } box { <0,0,0>, <1,1,1> } rotate <0,0,45> }", beyond},
        {"union { box { <0,0,0>, <1,1,1> translate <1e38,0,0> } box { <0,0,0>, <1,1,1> } }", ""},
        {"box { <0,0,0>, <3e38,1,1> rotate <0,45,0> }", ""},
        {"box { <0,0,0>, <1,1,1> scale <1,1,0> }", "scaling by zero not allowed."},
        {"box { <0,0,0>, <1,1,1> scale <1,1e-6,1> }", "scaling by zero not allowed."},
        {"box { <0,0,0>, <1,1,1> scale <1e-6,1e-6,1e-6> }", ""},
        {"box { <0,0,0>, <1,1,1> scale <1e20,1e20,1e20> }", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.scene), c.error) << c.scene;
}

} // namespace
