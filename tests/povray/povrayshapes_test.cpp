#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <utility>

#include "povraytestsupport.h"

namespace {

using geometrycheck::polygonFrustumVolume;
using geometrycheck::volume;
using povraytest::inside;
using povraytest::surfaceOf;

constexpr double PI = 3.141592653589793;

TEST(PovrayShapes, VolumesOfTheShapes)
{
    const double n16 = 0.5 * 16 * std::sin(2 * PI / 16); // area of the 16-gon of circumradius 1
    const double k16 = n16 / PI;
    const struct {
        const char* scene;
        double volume;
        double tolerance; // relative
    } cases[] = {
        {"box { <-1, -2, -3>, <1, 2, 3> }", 48.0, 1e-5},
        {"cylinder { 0, 2 * y, 1 }", polygonFrustumVolume(16, 1, 1, 2), 1e-4},
        {"cone { 0, 1, y, 0.5 open }", polygonFrustumVolume(16, 1, 0.5, 1), 1e-4},
        {"sphere { <1, 2, 3>, 2 }", geometrycheck::tessellatedSphereVolume(2, 16), 1e-4},
        // A revolved rectangle is a ring of 16-gon frusta.
        {"lathe { linear_spline 5, <0.5, 0>, <1.5, 0>, <1.5, 2>, <0.5, 2>, <0.5, 0> }", n16 * (2.25 - 0.25) * 2,
         1e-4},
        // An open curve is closed along the axis, as POV-Ray's inside test has it.
        {"lathe { linear_spline 3, <0, 0>, <1, 0>, <1, 1> }", n16 * 1, 1e-4},
        {"prism { linear_sweep linear_spline 0, 2, 5, <0, 0>, <2, 0>, <2, 1>, <0, 1>, <0, 0> }", 4.0, 1e-5},
        // An L-shape needs its cap cut into triangles.
        {"prism { 0, 1, 6, <0, 0>, <2, 0>, <2, 1>, <1, 1>, <1, 2>, <0, 2> }", 3.0, 1e-5},
        // A square with a square hole.
        {"prism { 0, 1, 10, <0, 0>, <4, 0>, <4, 4>, <0, 4>, <0, 0>, <1, 1>, <3, 1>, <3, 3>, <1, 3>, <1, 1> }",
         12.0, 1e-5},
        // From the apex at the origin out to height 1: a pyramid.
        {"prism { conic_sweep linear_spline 0, 1, 4, <-1, -1>, <1, -1>, <1, 1>, <-1, 1> }", 4.0 / 3.0, 1e-5},
        // Pappus' volume with both circles replaced by 16-gons of the same
        // circumradius: each shrinks by the factor k16.
        {"torus { 2, 0.5 }", 2 * PI * PI * 2 * 0.25 * k16 * k16, 1e-3},
        {"superellipsoid { <1, 1> }", 4.0 / 3.0 * PI, 0.08},
        {"superellipsoid { <0.1, 0.1> }", 8.0, 0.08},
        {"box { 0, 1 scale 2 }", 8.0, 1e-5},
        {"box { 0, 1 scale <1, 2, 3> }", 6.0, 1e-5},
        {"box { 0, 1 matrix <2, 0, 0, 0, 1, 0, 1, 0, 1, 5, 5, 5> }", 2.0, 1e-5},
        {"box { 0, 1 scale 0 }", 1.0, 1e-5},
        {"union { box { 0, 1 } box { <0.5, 0, 0>, <1.5, 1, 1> } }", 1.5, 1e-5},
        {"merge { box { 0, 1 } box { <0.5, 0, 0>, <1.5, 1, 1> } }", 1.5, 1e-5},
        {"intersection { box { 0, 1 } box { <0.5, 0, 0>, <1.5, 1, 1> } }", 0.5, 1e-5},
        {"difference { box { 0, 1 } box { <0.5, -1, -1>, <2, 2, 2> } }", 0.5, 1e-5},
        {"intersection { box { -1, 1 } plane { y, 0 } }", 4.0, 1e-5},
        {"intersection { box { -1, 1 } plane { <0, 2, 0>, 0.5 } }", 6.0, 1e-5},
        {"intersection { box { -1, 1 } plane { x, 0 inverse } }", 4.0, 1e-5},
        {"box { -1, 1 clipped_by { plane { z, 0.5 } } }", 6.0, 1e-5},
        // Cut by the plane's large support square: single precision at its scale.
        {"box { -1, 1 clipped_by { plane { z, 0.5 } } translate 10 * z }", 6.0, 2e-4},
        // A hexagonal pyramid of apothem 30 and height 55 out of seven planes:
        // the support squares' pieces shrink to a point at the apex.
        {"intersection { #for (I, 0, 5) plane { x, 0 rotate z * degrees(atan2(30 / 55, 1)) translate 30 * x "
         "rotate 60 * I * y } #end plane { y, 0 inverse } }",
         6 * 900 / std::sqrt(3.0) * 55 / 3, 1e-4},
        // A plane alone is the half-space within the support box.
        {"plane { y, 0 }", 2000.0 * 2000.0 * 1000.0, 1e-4},
    };
    for (const auto& c : cases) {
        const double v = volume(surfaceOf(c.scene));
        EXPECT_NEAR(v, c.volume, c.tolerance * c.volume) << c.scene;
    }
}

TEST(PovrayShapes, TransformsTurnTheWayPovRayDoes)
{
    // A thin bar along +X, +Y or +Z, and where the transform must take it.
    const struct {
        const char* scene;
        double x, y, z; // a point the result must hold
        double ox, oy, oz; // a point it must not
    } cases[] = {
        {"box { <0, -0.1, -0.1>, <1, 0.1, 0.1> rotate z * 90 }", 0, 0.8, 0, 0.8, 0, 0},
        {"box { <-0.1, 0, -0.1>, <0.1, 1, 0.1> rotate x * 90 }", 0, 0, 0.8, 0, 0.8, 0},
        {"box { <-0.1, -0.1, 0>, <0.1, 0.1, 1> rotate y * 90 }", 0.8, 0, 0, 0, 0, 0.8},
        {"box { <0, -0.1, -0.1>, <1, 0.1, 0.1> rotate <0, 0, 90> rotate <90, 0, 0> }", 0, 0, 0.8, 0.8, 0, 0},
        {"box { <0, -0.1, -0.1>, <1, 0.1, 0.1> translate x rotate z * 90 }", 0, 1.8, 0, 1.8, 0, 0},
        {"box { <0, -0.1, -0.1>, <1, 0.1, 0.1> rotate z * 90 translate x }", 1, 0.8, 0, 0.8, 0, 0},
        {"#declare T = transform { rotate z * 90 translate x } box { <0, -0.1, -0.1>, <1, 0.1, 0.1> transform T }",
         1, 0.8, 0, 0.8, 0, 0},
        // The inverse: back along -X, then a quarter turn the other way.
        {"box { <0, -0.1, -0.1>, <1, 0.1, 0.1> transform { rotate z * 90 translate x inverse } }", 0, 0.8, 0, 0.8,
         0, 0},
        {"box { <0, -0.1, -0.1>, <1, 0.1, 0.1> matrix <0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0> }", 0, 0.8, 0, 0.8, 0,
         0},
        {"torus { 1, 0.2 }", 1, 0, 0, 0, 0, 0},
        {"torus { 1, 0.2 rotate x * 90 }", 0, 1, 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        const geometrycheck::Surface s = surfaceOf(c.scene);
        EXPECT_TRUE(inside(s, c.x, c.y, c.z)) << c.scene;
        EXPECT_FALSE(inside(s, c.ox, c.oy, c.oz)) << c.scene;
    }
}

TEST(PovrayShapes, SegmentsSetTheTessellation)
{
    const char* scene = "cylinder { 0, y, 1 }";
    EXPECT_NEAR(volume(surfaceOf(scene, 6)), polygonFrustumVolume(6, 1, 1, 1), 1e-4);
    EXPECT_NEAR(volume(surfaceOf(scene, 64)), polygonFrustumVolume(64, 1, 1, 1), 1e-4);
    EXPECT_GT(surfaceOf("sphere { 0, 1 }", 32).size(), surfaceOf("sphere { 0, 1 }", 8).size());
    for (int bad : {2, 4097}) {
        PovrayOptions options;
        options.segments = bad;
        EXPECT_THROW(PovrayParser parser(options), PovrayError) << bad;
    }
}

TEST(PovrayShapes, DeclaredObjectsAreCopiesWithTheirOwnPlace)
{
    const geometrycheck::Surface s = surfaceOf("#declare B = box { 0, 1 }\n"
                                               "object { B }\n"
                                               "object { B translate 3 * x }\n"
                                               "#declare U = union { object { B } object { B translate y * 2 } }\n"
                                               "object { U translate -3 * x }\n");
    EXPECT_NEAR(volume(s), 4.0, 1e-5);
    EXPECT_TRUE(inside(s, 3.5, 0.5, 0.5));
    EXPECT_TRUE(inside(s, -2.5, 2.5, 0.5));
    EXPECT_FALSE(inside(s, 1.5, 0.5, 0.5));
}

TEST(PovrayShapes, MeshesAreSolidsWhenClosed)
{
    std::string messages;
    const geometrycheck::Surface s = surfaceOf(
        "mesh2 { vertex_vectors { 4, <0, 0, 0>, <1, 0, 0>, <0, 1, 0>, <0, 0, 1> }\n"
        "        face_indices { 4, <0, 1, 2>, <0, 1, 3>, <0, 3, 2>, <1, 2, 3> } }\n"
        "mesh { triangle { <2, 0, 0>, <3, 0, 0>, <2, 1, 0> } triangle { <2, 0, 0>, <3, 0, 0>, <2, 0, 1> } }\n"
        "mesh { triangle { <5, 0, 0>, <6, 0, 0>, <5, 1, 0> } triangle { <5, 0, 0>, <5, 0, 1>, <6, 0, 0> }\n"
        "       triangle { <5, 0, 0>, <5, 1, 0>, <5, 0, 1> } smooth_triangle { <6, 0, 0>, x, <5, 1, 0>, y, <5, 0, 1>, z }"
        " }\n",
        16, &messages);
    EXPECT_NEAR(volume(s), 2.0 / 6.0, 1e-5);
    EXPECT_TRUE(inside(s, 0.1, 0.1, 0.1));
    EXPECT_TRUE(inside(s, 5.1, 0.1, 0.1));
    EXPECT_NE(messages.find("warning: test.pov:3:1: mesh is not closed; it is left out"), std::string::npos)
        << messages;
}

// Faces given as vector expressions (as the include files' height-field
// macros write them) with texture indices between some of them: a float
// after a face is its texture index, a vector the next face.
TEST(PovrayShapes, Mesh2FacesMayBeExpressions)
{
    const geometrycheck::Surface s = surfaceOf(
        "#declare F = <0, 1, 2>; #declare One = <1, 1, 1>;\n"
        "mesh2 { vertex_vectors { 5, <9, 9, 9>, <0, 0, 0>, <1, 0, 0>, <0, 1, 0>, <0, 0, 1> }\n"
        "        texture_list { 2, texture { pigment { rgb 1 } } texture { pigment { rgb 0 } } }\n"
        "        face_indices { 4, F + One, 0, <0, 1, 3> + One, <0, 3, 2> + One, 1, 0, 1 + <1, 2, 3> } }\n");
    EXPECT_NEAR(volume(s), 1.0 / 6.0, 1e-5);
    EXPECT_TRUE(inside(s, 0.1, 0.1, 0.1));
}

// mesh { MESH_IDENTIFIER modifiers } places a declared mesh again, as POV-Ray
// reads it (a scene's camera_mesh is used so).
TEST(PovrayShapes, DeclaredMeshesArePlacedAgainByMesh)
{
    const geometrycheck::Surface s = surfaceOf(
        "#declare M = mesh { triangle { 0, x, y } triangle { 0, y, z } triangle { 0, z, x } triangle { x, y, z } }\n"
        "mesh { M translate 2 * x }\n"
        "#declare N = mesh { M }\n"
        "mesh2 { N scale 2 translate -4 * x }\n");
    EXPECT_NEAR(volume(s), 1.0 / 6.0 + 8.0 / 6.0, 1e-5);
    EXPECT_TRUE(inside(s, 2.1, 0.1, 0.1));
    EXPECT_TRUE(inside(s, -3.8, 0.2, 0.2));
    EXPECT_FALSE(inside(s, 0.1, 0.1, 0.1)); // the declaration alone places nothing
    EXPECT_EQ(povraytest::errorOf("#declare F = 1; mesh { F }"), "test.pov:1:24: 'F' is a float, not an object");
}

TEST(PovrayShapes, UnconvertibleShapesWarnAndTheRestIsConverted)
{
    std::string messages;
    const geometrycheck::Surface s = surfaceOf("#declare Blobby = blob { threshold 0.5 sphere { 0, 1, 1 } }\n"
                                               "box { -1, 1 }\n"
                                               "isosurface { function { x * x + y * y + z * z - 1 } }\n"
                                               "disc { 0, y, 1 }\n"
                                               "union { object { Blobby } sphere { 5 * y, 1 } }\n"
                                               "difference { height_field { png \"x.png\" } box { 0, 1 } }\n",
                                               16, &messages);
    EXPECT_NEAR(volume(s), 8.0 + geometrycheck::tessellatedSphereVolume(1, 16), 1e-4);
    EXPECT_EQ(messages,
              "warning: test.pov:3:1: isosurface is not converted\n"
              "note: disc has no volume and is left out\n"
              "warning: test.pov:5:18: 'Blobby' (test.pov:1:19: blob is not converted)\n"
              "warning: test.pov:6:14: height_field is not converted\n"
              "warning: test.pov:6:1: difference whose first solid is not converted is left out\n");
}

// A shape left out still has a box for min_extent and max_extent, so that a
// scene dividing by its width (as the include files' alignment macros do)
// reads on; each place that asks warns.
TEST(PovrayShapes, ExtentsOfAShapeLeftOutAreAUnitBox)
{
    EXPECT_EQ(
        povraytest::messagesOf("#declare T = blob { threshold 0.5 sphere { 0, 1, 1 } scale 3 }\n"
                               "#declare W = max_extent(T) - min_extent(T);\n"
                               "#debug concat(vstr(3, W, \",\", 0, 1), \" \", str(2 / W.x, 0, 1), \"\\n\")\n"
                               "#declare B = box { 0, 2 }\n"
                               "#debug vstr(3, max_extent(B), \",\", 0, 1)\n"),
        "warning: test.pov:2:14: max_extent of an object that is not converted is taken from the box "
        "<0,0,0>, <1,1,1>\n"
        "warning: test.pov:2:30: min_extent of an object that is not converted is taken from the box "
        "<0,0,0>, <1,1,1>\n"
        "1.0,1.0,1.0 2.0\n2.0,2.0,2.0");
}

// trace and inside cannot ask a shape left out; the answer is POV-Ray's
// "no hit" and "outside", and each place that asks warns.
TEST(PovrayShapes, TraceAndInsideOfAShapeLeftOutWarn)
{
    EXPECT_EQ(povraytest::messagesOf(
                  "#declare T = blob { threshold 0.5 sphere { 0, 1, 1 } }\n"
                  "#declare N = y;\n"
                  "#declare P = trace(T, <0,5,0>, -y, N);\n"
                  "#debug concat(vstr(3, P, \",\", 0, 1), \" \", vstr(3, N, \",\", 0, 1), \" \", "
                  "str(inside(T, <0.1,0.1,0.1>), 0, 0), \"\\n\")\n"),
              "warning: test.pov:3:14: trace of an object that is not converted finds no surface\n"
              "warning: test.pov:4:75: inside of an object that is not converted is taken as outside\n"
              "0.0,0.0,0.0 0.0,0.0,0.0 0\n");
}

// A spline prism's sub-polygon that never comes back to its first point on
// the curve is left out with a warning, as POV-Ray leaves it; the closed
// one before it is kept.
TEST(PovrayShapes, AnOpenSubPolygonOfASplinePrismIsLeftOut)
{
    for (const char* scene :
         {"prism { quadratic_spline 0, 1, 10, <0, 1>, <-1, -1>, <1, -1>, <1, 1>, <-1, 1>, <-1, -1>,"
          " <0, 0>, <-2, -2>, <2, -2>, <2, 2> }",
          "prism { cubic_spline 0, 1, 11, <0, 1>, <-1, -1>, <1, -1>, <1, 1>, <-1, 1>, <-1, -1>, <1, -1>,"
          " <0, 0>, <-2, -2>, <2, -2>, <2, 2> }"}) {
        std::string messages;
        const geometrycheck::Surface s = surfaceOf(scene, 16, &messages);
        EXPECT_EQ(messages,
                  "warning: test.pov:1:1: a sub-polygon of the prism is not closed; it is left out\n")
            << scene;
        // The curve through the corners of the square of side 2 bulges a little.
        EXPECT_GT(volume(s), 3.5) << scene;
        EXPECT_LT(volume(s), 6.0) << scene;
    }
}

bool haveStandardFonts() { return std::filesystem::exists("/usr/share/povray-3.7/include/timrom.ttf"); }

// The corners of a surface's box.
std::pair<geometrycheck::P3, geometrycheck::P3> boxOf(const geometrycheck::Surface& s)
{
    geometrycheck::P3 lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
    for (const auto& polygon : s)
        for (const auto& p : polygon) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
    return {lo, hi};
}

// Timrom's I spans 23 to 319 of its 1000 units across, 0 to 680 up, and
// advances by 342; the ink starts at x = 0 and the spacing adds per glyph.
TEST(PovrayShapes, TextGlyphsFollowTheirAdvancesAndTheSpacing)
{
    if (!haveStandardFonts())
        GTEST_SKIP() << "POV-Ray's include files are not installed";
    const struct {
        const char* scene;
        geometrycheck::P3 lo, hi;
    } cases[] = {
        {"text { ttf \"timrom.ttf\" \"I\" 0.5, 0 }", {0, 0, 0}, {0.296, 0.68, 0.5}},
        {"text { ttf \"timrom.ttf\" \"II\" 0.5, 0 }", {0, 0, 0}, {0.638, 0.68, 0.5}},
        {"text { ttf \"timrom.ttf\" concat(\"I\", \"I\") 2, <0.1, 0.2, 0> }", {0, 0, 0}, {0.738, 0.88, 2.0}},
        {"text { ttf \"timrom.ttf\" \"I\" 1, 0 scale 2 translate x }", {1, 0, 0}, {1.592, 1.36, 2.0}},
        // Commas between the parts, and a font named without its extension.
        {"text { ttf \"timrom\", \"I\", 0.5, 0 }", {0, 0, 0}, {0.296, 0.68, 0.5}},
    };
    for (const auto& c : cases) {
        const auto [lo, hi] = boxOf(surfaceOf(c.scene));
        for (const auto& [got, want] : {std::pair{lo, c.lo}, std::pair{hi, c.hi}}) {
            EXPECT_NEAR(got.x, want.x, 1e-5) << c.scene;
            EXPECT_NEAR(got.y, want.y, 1e-5) << c.scene;
            EXPECT_NEAR(got.z, want.z, 1e-5) << c.scene;
        }
    }
    // The hole of an O is cut out: its middle is outside, its side inside.
    const geometrycheck::Surface o = surfaceOf("text { ttf \"timrom.ttf\" \"O\" 1, 0 }");
    const auto [lo, hi] = boxOf(o);
    const double midX = 0.5 * (lo.x + hi.x), midY = 0.5 * (lo.y + hi.y);
    EXPECT_FALSE(inside(o, midX, midY, 0.5));
    EXPECT_TRUE(inside(o, lo.x + 0.02, midY, 0.5));
    EXPECT_GT(volume(o), 0.0);
}

// A shape left out gives exactly `messages`, and the box after it is still converted.
void expectLeftOutBesideABox(const std::string& scene, const std::string& messages)
{
    std::string got;
    const geometrycheck::Surface s = surfaceOf(scene + "\nbox { 5, 6 }\n", 16, &got);
    EXPECT_EQ(got, messages) << scene;
    EXPECT_NEAR(volume(s), 1.0, 1e-5) << scene;
}

// Text that cannot be set is left out with a warning, and the scene goes on.
TEST(PovrayShapes, TextThatCannotBeSetIsLeftOutWithAWarning)
{
    if (!haveStandardFonts())
        GTEST_SKIP() << "POV-Ray's include files are not installed";
    const std::string notAFont = testing::TempDir() + "/not-a-font.ttf";
    std::ofstream(notAFont) << "plain text\n";
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"text { ttf \"nofont.ttf\" \"Hi\" 1, 0 }",
         "cannot find the font file 'nofont.ttf'; the text is left out"},
        {"text { ttf \"" + notAFont + "\" \"Hi\" 1, 0 }",
         "cannot read the font file '" + notAFont + "'; the text is left out"},
        {"text { internal 1 \"Hi\" 1, 0 }", "text in an internal font is not converted"},
    };
    for (const auto& c : cases)
        expectLeftOutBesideABox(c.text, "warning: test.pov:1:1: " + c.message + "\n");
}

// Solids of no volume lose nothing, as a disc does not: each is left out
// with a note, and the scene has no warning.
TEST(PovrayShapes, SolidsOfNoVolumeAreLeftOutWithANote)
{
    const struct {
        const char* scene;
        const char* note;
    } cases[] = {
        {"box { <0, 0, 0>, <1, 1, 0> }", "box has no volume and is left out"},
        {"sphere { 0, 0 }", "sphere has no radius and is left out"},
        {"cylinder { 0, 0, 1 }", "cylinder has no length and is left out"},
        {"prism { 1, 1, 4, <0, 0>, <1, 0>, <1, 1>, <0, 0> }", "prism has no height and is left out"},
        {"prism { 0, 1, 4, <0, 0>, <1, 0>, <2, 0>, <0, 0> }", "prism encloses no area and is left out"},
        // The minus belongs to the thickness, not to the string.
        {"text { ttf \"timrom.ttf\" \"Hi\" -0.5, 0 }", "text has no thickness and is left out"},
        {"text { ttf \"timrom.ttf\" \"   \" 1, 0 }",
         "text without a glyph that has an outline has no volume and is left out"},
    };
    for (const auto& c : cases) {
        if (std::string(c.scene).find("ttf") != std::string::npos && !haveStandardFonts())
            continue;
        expectLeftOutBesideABox(c.scene, std::string("note: ") + c.note + "\n");
    }
}

TEST(PovrayShapes, BadShapesGiveClearErrors)
{
    const struct {
        const char* scene;
        const char* message;
    } cases[] = {
        {"torus { 1, 2 }", "test.pov:1:1: torus radii 1 and 2: a torus needs 0 < minor < major"},
        {"plane { 0, 1 }", "test.pov:1:1: the plane's normal is zero"},
        {"box { 0, 1 matrix <1,0,0, 0,0,0, 0,0,1, 0,0,0> }", "test.pov:1:12: the matrix is singular"},
        {"sphere { 0, 1 frobnicate }", "test.pov:1:15: unexpected 'frobnicate' in sphere"},
        {"object { Nothing }", "test.pov:1:10: undeclared identifier 'Nothing'"},
        {"#declare F = 1; object { F }", "test.pov:1:26: 'F' is a float, not an object"},
        {"sphere { 0, 1", "test.pov:1:1: '{' of sphere is not closed by '}'"},
        {"mesh2 { vertex_vectors { 1, 0 } face_indices { 1, <0, 1, 2> } }",
         "test.pov:1:51: vertex index 1 is out of range"},
        {"banana", "test.pov:1:1: unexpected 'banana' (not a statement)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(povraytest::errorOf(c.scene), c.message) << c.scene;
}

} // namespace
