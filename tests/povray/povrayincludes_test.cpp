/*
 * Checks the parts of the reader that deal with files: finding includes, keeping their local names
 * apart, converting scenes from the test data folder, and reading and writing data files. Scenes
 * are parsed into a group, built into a surface, and judged by volume and by points that must lie
 * inside or outside. Error cases compare the message with its position. The options carry the
 * include paths and the stream for messages, so each test prepares them before it parses.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "povraytestsupport.h"

namespace {

// The macro has to be a string literal supplied by the build; the scenes lie directly in this
// folder and the files to be found through an include path in its "lib" folder.
const std::string DATA = std::string(FACETFORGE_TEST_DATA) + "/povray";

TEST(PovrayIncludes, SceneFolderThenIncludePaths)
{
    // The options hold a pointer to this stream, so it is declared before the parser and outlives
    // it.
    std::ostringstream messages;
    PovrayOptions options;
    options.messages = &messages;
    options.includePaths = {DATA + "/lib"};
    PovrayParser parser(options);
    std::unique_ptr<CsgGroup> scene = parser.parseFile(DATA + "/includes.pov");
    const geometrycheck::Surface s = treecheck::surfaceOf(scene->build(nullptr));
    // A faceted sphere does not have the volume 4/3 * pi, so the expected value uses the 16-step
    // tessellation; with the exact formula the 1e-4 tolerance could not hold.
    EXPECT_NEAR(geometrycheck::volume(s), 8.0 + geometrycheck::tessellatedSphereVolume(1, 16), 1e-4);

    // Without the include path the second file is not found; the error names
    // the directive's place.
    PovrayOptions bare;
    bare.messages = &messages;
    PovrayParser without(bare);
    try {
        without.parseFile(DATA + "/includes.pov");
        // Reached if parseFile does not throw. Without this line a file found by mistake would let
        // the test pass.
        ADD_FAILURE() << "elsewhere.inc was found without its include path";
    } catch (const PovrayError& e) {
        // Looks for the end of the path only, since the folder in front of it depends on the
        // machine.
        EXPECT_NE(std::string(e.what()).find("includes.pov:4:1: cannot find include file 'elsewhere.inc'"),
                  std::string::npos)
            << e.what();
    }
}

TEST(PovrayIncludes, LocalsOfAnIncludeFileStayInIt)
{
    std::ostringstream messages;
    PovrayOptions options;
    options.messages = &messages;
    options.includePaths = {DATA + "/lib"};
    EXPECT_EQ(povraytest::errorOf("#include \"elsewhere.inc\"\n#declare R = Radius;", options),
              "test.pov:2:14: undeclared identifier 'Radius'");
}

TEST(PovrayIncludes, StandardIncludeFilesReadAsTheyAre)
{
    const PovrayOptions defaults;
    // The files belong to a separate installation, so their absence skips the test instead of
    // failing it.
    if (!std::filesystem::is_directory(defaults.standardIncludePath))
        GTEST_SKIP() << "the standard include files (povray-includes) are not installed";
    const char* const files[] = {"colors.inc",   "textures.inc",   "shapes.inc", "shapes2.inc", "shapes3.inc",
                                 "metals.inc",   "woods.inc",      "glass.inc",  "stones.inc",  "finish.inc",
                                 "math.inc",     "transforms.inc", "strings.inc", "rand.inc",   "skies.inc",
                                 "functions.inc", "arrays.inc",    "consts.inc", "golds.inc",   "stdinc.inc"};
    // As shapes.inc is in the list too, its turn includes it twice and checks that a second
    // reading does no harm.
    for (const char* f : files) {
        std::ostringstream messages;
        PovrayOptions options;
        options.messages = &messages;
        // Some files rely on shapes.inc read before them, as scenes do.
        const std::string error = povraytest::errorOf(
            std::string("#version 3.7;\n#include \"shapes.inc\"\n#include \"") + f + "\"\n", options);
        EXPECT_EQ(error, "") << f;
    }
    // Their macros work: shapes.inc's rounded box and transforms.inc's Reorient_Trans.
    const geometrycheck::Surface box = povraytest::surfaceOf(
        "#include \"shapes.inc\"\n#include \"transforms.inc\"\n"
        "object { Round_Box(<-1, -1, -1>, <1, 1, 1>, 0.1, 0) }\n"
        "box { <-0.1, 2, -0.1>, <0.1, 4, 0.1> transform { Reorient_Trans(y, x) } }\n");
    // The corner probe below lies beyond the rounding: from the corner sphere's centre at 0.9 it
    // is 0.09 away on each axis, about 0.156 in all, more than the radius 0.1. The last probe is
    // the middle of the small box, which ran from 2 to 4 along y before the turn.
    EXPECT_TRUE(povraytest::inside(box, 0, 0, 0));
    EXPECT_FALSE(povraytest::inside(box, 0.99, 0.99, 0.99)); // the corner is rounded off
    EXPECT_TRUE(povraytest::inside(box, 3, 0, 0));          // +Y turned onto +X
}

} // namespace

namespace {

TEST(PovrayIncludes, FixtureScenesConvert)
{
    // Each scene file with points its solid must and must not hold.
    const struct {
        const char* file;
        // Wide bounds such as 20 to 40 catch gross mistakes, while those of 1e-4 fix the volume
        // almost exactly.
        double volumeMin, volumeMax;
        // A volume says nothing about position, so these points check that parts and holes are
        // where they belong.
        std::vector<std::array<double, 3>> in, out;
    } cases[] = {
        {"features.pov", 20, 40, {{0, 0, 0}, {0, 3, 0}, {6, 0.5, 0}, {1.5, 0, 4}, {-4, 0.5, 3}, {6, -0.5, 4}},
         {{0, 0, 4}, {6, 2, 0}, {-4, 1.5, 0.75}}},
        {"csg.pov", 10, 18, {{0.9, 0.9, 0}, {4, 0, 0}, {0, 0, 4}},
         {{0.9, 0.9, 0.9}, {0, 0, 0}, {4, 0.5, 0}, {0, 0, 3.2}}},
        {"mesh.pov", 1.0 / 6 - 1e-4, 1.0 / 6 + 1e-4, {{0.1, 0.1, 0.1}}, {{2.1, 0.1, 0.1}}},
        {"unconverted.pov", 8 - 1e-4, 8 + 1e-4, {{0, 0, 0}}, {{0, 2, 0}}},
    };
    for (const auto& c : cases) {
        std::ostringstream messages;
        PovrayOptions options;
        options.messages = &messages;
        PovrayParser parser(options);
        std::unique_ptr<CsgGroup> scene = parser.parseFile(DATA + "/" + c.file);
        const geometrycheck::Surface s = treecheck::surfaceOf(scene->build(nullptr));
        const double v = geometrycheck::volume(s);
        EXPECT_GE(v, c.volumeMin) << c.file;
        EXPECT_LE(v, c.volumeMax) << c.file;
        for (const auto& p : c.in)
            EXPECT_TRUE(povraytest::inside(s, p[0], p[1], p[2])) << c.file << " " << p[0] << "," << p[1] << "," << p[2];
        for (const auto& p : c.out)
            EXPECT_FALSE(povraytest::inside(s, p[0], p[1], p[2])) << c.file << " " << p[0] << "," << p[1] << "," << p[2];
    }
}

} // namespace

// #read takes strings, floats and vectors in order from a file found as
// includes are; once the last value is read the file's identifier goes
// undefined (POV-Ray 3.7 printed the same). Files the scene writes stay in
// memory and can be read back, also after an append.
TEST(PovrayIncludes, FilesReadAndWritten)
{
    PovrayOptions options;
    options.includePaths = {DATA + "/lib"};
    // The first #read takes three values at once. One value is left, so the loop runs once, sets X
    // to 4 and ends because F is no longer defined; hence the final "1|4".
    EXPECT_EQ(povraytest::messagesOf("#fopen F \"values.txt\" read\n"
                                     "#read (F, S, A, V)\n"
                                     "#debug concat(S, \"|\", str(A, 0, 1), \"|\", vstr(3, V, \",\", 0, 0))\n"
                                     "#declare N = 0;\n"
                                     "#while (defined(F)) #read (F, X) #declare N = N + 1; #end\n"
                                     "#debug concat(\"|\", str(N, 0, 0), \"|\", str(X, 0, 0))",
                                     options),
              "two words|-15.0|1,2,3|1|4");
    // The file holds "s", 2.5, <1, 2> and the appended 7. They are printed without separators, so
    // "s2.51,27" reads as s, 2.5, 1,2 and 7. R disappears after the last value, with no #fclose.
    EXPECT_EQ(povraytest::messagesOf("#fopen W \"out.txt\" write\n"
                                     "#write (W, \"\\\"s\\\",\", 2.5, \",\", <1, 2>, \"\\n\")\n"
                                     "#fclose W\n"
                                     "#fopen W \"out.txt\" append #write (W, 7) #fclose W\n"
                                     "#fopen R \"out.txt\" read\n"
                                     "#read (R, S, A, V, B)\n"
                                     "#debug concat(S, str(A, 0, 1), vstr(2, V, \",\", 0, 0), str(B, 0, 0))\n"
                                     "#ifndef (R) #debug \" closed\" #end"),
              "s2.51,27 closed");
    EXPECT_FALSE(std::filesystem::exists("out.txt")); // nothing went to disk
    // In the second row four reads use up the four values of values.txt, which removes F, so the
    // fifth read at column 87 no longer finds an open file.
    const struct {
        const char* scene;
        const char* error;
    } mistakes[] = {
        {"#fopen F \"missing.txt\" read", "test.pov:1:10: cannot open 'missing.txt' for reading"},
        {"#fopen F \"values.txt\" read #read (F, A) #read (F, B) #read (F, C) #read (F, D) #read (F, E)",
         "test.pov:1:87: 'F' is not a file opened for reading"},
        {"#fopen F \"o.txt\" write #write (G, 1)", "test.pov:1:32: 'G' is not a file opened for writing"},
    };
    for (const auto& m : mistakes)
        EXPECT_EQ(povraytest::errorOf(m.scene, options), m.error) << m.scene;
}
