/*
 * Runs scene files through convertScene and checks what comes back: a tree that is the right
 * solid, an empty result with a message on stderr, or a thrown CSG read error. The tests write
 * their scenes into temporary folders, so the messages they expect are built from run-time paths.
 * Trees are flattened into plain polygons and judged by volume, winding number or polygon count,
 * which leaves the tree's inner layout free to change. The last two tests switch the options to
 * the POV-Ray front end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/conversion.h"
#include "io/tempdir.h"
#include "mesh/meshbuilder.h"
#include "support/errormessage.h"
#include "support/geometrycheck.h"

namespace {

// The tree's boundary as the polygons of its mesh.
std::vector<geometrycheck::Polygon> polygonsOf(const SpaceNodePtr& tree)
{
    const IndexedMesh mesh = buildIndexedMesh(tree);
    std::vector<geometrycheck::Polygon> polygons;
    for (std::size_t i = 0; i < mesh.polygonCount(); ++i) {
        geometrycheck::Polygon& polygon = polygons.emplace_back();
        // Corners refer to positions by index, so the coordinates are copied out and the polygons
        // stay valid once the local mesh is gone.
        for (const MeshCorner& c : mesh.polygon(i)) {
            const auto& p = mesh.positions[c.position];
            polygon.push_back({p[0], p[1], p[2]});
        }
    }
    return polygons;
}

TEST(Conversion, BuildsTheTreeAndTimesWithoutWritingAnything)
{
    TempDir dir;
    const std::string path = dir.write("pair.pov", "difference { box { <0,0,0>, <2,2,2> } sphere { <2,2,2>, 1 } }\n");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::optional<SceneConversion> conversion = convertScene(path, MeshIoOptions());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(conversion);
    ASSERT_TRUE(conversion->scene);
    ASSERT_TRUE(conversion->tree);
    EXPECT_EQ(conversion->times.reconstructionMs, 0);
    // The scene's folder holds only the scene: writing is the caller's.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    // The tree is the solid: the box less an eighth of the sphere.
    const std::vector<geometrycheck::Polygon> polygons = polygonsOf(conversion->tree);
    // The sphere is centred on the box's corner (2,2,2), so just one of its octants lies inside
    // the box. The point (1.9,1.9,1.9) is about 0.17 from that centre and so in the part cut away.
    EXPECT_NEAR(geometrycheck::volume(polygons), 8.0 - geometrycheck::tessellatedSphereVolume(1.0, 16) / 8, 1e-3);
    EXPECT_NEAR(geometrycheck::winding(polygons, {0.5, 0.5, 0.5}), 1.0, 1e-6);
    EXPECT_NEAR(geometrycheck::winding(polygons, {1.9, 1.9, 1.9}), 0.0, 1e-6);
}

TEST(Conversion, UnreadableScenesGiveNothingAndSayWhy)
{
    TempDir dir;
    // `err` is only the tail of the expected message; the path inside the message varies with the
    // temporary folder.
    struct Case {
        std::string path, err;
    } cases[] = {
        {dir.file("missing.pov"), "not found, is empty or cannot be opened."},
        {dir.write("bad.pov", "sphere { <0,0,0>, 0 }"), "(unable to parse)."},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        const std::optional<SceneConversion> conversion = convertScene(c.path, MeshIoOptions());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(conversion) << c.path;
        EXPECT_NE(err.find(c.err), std::string::npos) << err;
    }
}

TEST(Conversion, BuildErrorsAreCsgReadErrors)
{
    TempDir dir;
    const std::string path =
        dir.write("sym.pov", "symmetric_difference { box { <0,0,0>, <2,2,2> } box { <1,1,1>, <3,3,3> } }");
    testing::internal::CaptureStdout(); // the failed check reports itself
    testing::internal::CaptureStderr();
    const std::string message = errorMessage([&] { convertScene(path, MeshIoOptions()); });
    // GoogleTest allows one active capture per stream, so both are ended here and their text
    // dropped; otherwise a later capture would abort the run.
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(message, "CSG read error:\nCsgUtil::merge() : unsupported operation");

    // The second half calls withCsgReadErrors directly. An exception with an empty message still
    // gets the heading and its line break, a thrown value that is no std::exception gets the fixed
    // sentence, and work that does not throw leaves no message.
    struct Case {
        std::function<void()> work;
        std::string message;
    } cases[] = {
        {[] { throw std::runtime_error("cause"); }, "CSG read error:\ncause"},
        {[] { throw std::logic_error(""); }, "CSG read error:\n"},
        {[] { throw 7; }, "CSG read error: no further information available."},
        {[] {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorMessage([&] { withCsgReadErrors(c.work); }), c.message);
}

TEST(Conversion, TheFullLanguageFrontEndReadsPovRayScenes)
{
    // The include file lies in a folder of its own, so the scene can find it only through
    // includePaths.
    TempDir dir, lib;
    lib.write("size.inc", "#declare Size = 2;\n");
    const std::string path = dir.write("row.pov", "#include \"size.inc\"\n"
                                                  "#for (I, 0, 2) box { 0, Size translate y * I * Size } #end\n"
                                                  "cylinder { -x * 5, -x * 4, 1 }\n");
    MeshIoOptions options;
    options.frontEnd = FrontEnd::PovRay;
    options.includePaths = {lib.path().string()};
    options.segments = 8;
    testing::internal::CaptureStderr();
    std::optional<SceneConversion> conversion = convertScene(path, options);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(conversion);
    ASSERT_TRUE(conversion->tree);
    const std::vector<geometrycheck::Polygon> polygons = polygonsOf(conversion->tree);
    // Three boxes of 8 and an octagonal cylinder: --segments reached the reader.
    EXPECT_NEAR(geometrycheck::volume(polygons), 24.0 + geometrycheck::polygonFrustumVolume(8, 1, 1, 1), 1e-3);

    // A scene error names its place and gives nothing; so does a loop past the bound.
    const struct {
        // Columns count from 1: 'banana' starts at column 15, and the loop's error points at its
        // #end in column 12, not at the #while.
        std::string scene, error;
        long long bound;
    } cases[] = {
        {"sphere { 0, 1 banana }", "error: " + dir.file("bad.pov") + ":1:15: unexpected 'banana' in sphere\n",
         10000000},
        {"#while (1) #end", "error: " + dir.file("bad.pov") +
                                ":1:12: the loop ran more than 50 times (raise the bound with --max-iterations)\n",
         50},
    };
    for (const auto& c : cases) {
        // The same file is overwritten for each case, which keeps the path in the expected errors
        // right.
        dir.write("bad.pov", c.scene);
        options.maxLoopIterations = c.bound;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(convertScene(dir.file("bad.pov"), options));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error);
    }
}

// A scene's solids that planes part from one another come out whole: the
// full language's unions divide space instead of merging left to right.
TEST(Conversion, TheFullLanguageKeepsPartedSolidsWhole)
{
    TempDir dir;
    MeshIoOptions options;
    options.frontEnd = FrontEnd::PovRay;
    // Returns the polygon count, or 0 after a failed conversion, so that a failure is reported
    // without reading a missing tree.
    const auto polygons = [&](const std::string& scene) {
        const std::optional<SceneConversion> conversion = convertScene(dir.write("s.pov", scene), options);
        EXPECT_TRUE(conversion && conversion->tree) << scene;
        return conversion && conversion->tree ? polygonsOf(conversion->tree).size() : 0;
    };
    // One sphere's count is measured rather than written down, so the test holds for whatever
    // tessellation is the default.
    const std::size_t one = polygons("sphere { 0, 1 }");
    ASSERT_GT(one, 0u);
    // The centres are 3 apart and the radii 1, so a gap of 1 parts neighbours although their
    // heights vary between 0, 0.25 and 0.5. A sphere split by another's planes would push the
    // count above twelve times one.
    EXPECT_EQ(polygons("#for (I, 0, 11) sphere { <3 * I, mod(I, 3) / 4, 0>, 1 } #end"), 12 * one);
    // The union's centres run 0, 6 to 30 and the merge's 3, 9 to 33. The two groups interleave, so
    // keeping every sphere whole takes dividing the groups themselves and not just parting one
    // from the other.
    EXPECT_EQ(polygons("union { #for (I, 0, 5) sphere { <6 * I, 0, 0>, 1 } #end }\n"
                       "merge { #for (I, 0, 5) sphere { <6 * I + 3, 0, 0>, 1 } #end }"),
              12 * one);
}

} // namespace
