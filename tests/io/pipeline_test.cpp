/*
 * Drives readMeshFile over the whole path from a scene file to the written mesh file, the
 * in-memory triangles and the printed times. Most tests go through the local convert, which
 * records the result, the exception text and both output streams. Failures come in two kinds that
 * must stay distinct: an input that is refused or unreadable returns false, while an unknown
 * format or a failure after the parse is thrown. Written OBJ files are read back and measured as
 * solids, separately from the triangles returned in memory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "io/conversion.h"
#include "io/meshio.h"
#include "io/povmeshreader.h"
#include "io/tempdir.h"
#include "support/objfile.h"

namespace {

// After an exception `result` keeps its default of false, so a false result with an empty `error`
// means that the call returned false by itself.
struct Captured {
    bool result = false;
    std::string error; // the exception's message, if any
    std::string out, err;
};

// Must not be called while a capture is active, since GoogleTest allows one per stream. The
// options are taken by value, so nothing the read does to them reaches the caller or the next
// case.
Captured convert(const std::string& name, Mesh& mesh, MeshIoOptions options = MeshIoOptions())
{
    Captured c;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    try {
        c.result = readMeshFile(name.c_str(), mesh, options);
    } catch (const std::runtime_error& e) {
        c.error = e.what();
    }
    // Ending the captures after the try block restores both streams whether the read returned or
    // threw a std::runtime_error.
    c.out = testing::internal::GetCapturedStdout();
    c.err = testing::internal::GetCapturedStderr();
    return c;
}

TEST(ReadPovScene, ReportsWhyASceneCannotBeRead)
{
    TempDir dir;
    // '%' stands for the scene's path, which is known only once the temporary folder exists.
    struct Case {
        std::string file, text;
        std::string err;
    } cases[] = {
        {"missing.pov", "", "*.pov file '%' not found, is empty or cannot be opened.\n"},
        {"empty.pov", "", "*.pov file '%' not found, is empty or cannot be opened.\n"},
        {"bad.pov", "sphere { <0,0,0>, 0 }",
         "exception occurred reading pov file : cannot create sphere; radius is zero.\n"
         "invalid or unreadable pov file '%' (unable to parse).\n"},
    };
    for (const Case& c : cases) {
        // The missing scene gets a path but is never written; the others, the empty one included,
        // really exist on disk.
        const std::string path = c.file == "missing.pov" ? dir.file(c.file) : dir.write(c.file, c.text);
        testing::internal::CaptureStderr();
        const std::unique_ptr<CsgGroup> g = readPovScene(path);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(g);
        std::string expected = c.err;
        // Replaces the first '%' only, so each expected text must hold exactly one. Without any,
        // replace would throw std::out_of_range.
        expected.replace(expected.find('%'), 1, path);
        EXPECT_EQ(err, expected);
    }

    testing::internal::CaptureStderr();
    const std::unique_ptr<CsgGroup> g = readPovScene(dir.write("ok.pov", "box { <0,0,0>, <1,1,1> } // done\n"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(g);
    // A lone top-level object is still wrapped: the scene comes back as a union group with one
    // member.
    EXPECT_EQ(g->type, CSG_UNION);
    EXPECT_EQ(g->objects.size(), 1u);
}

TEST(Pipeline, ConvertsASceneBesideItsInput)
{
    TempDir dir;
    const std::string path = dir.write("Cube.POV", "box { <0,0,0>, <1,1,1> translate <2,0,0> }\n");
    Mesh mesh(5); // emptied by the read
    const Captured c = convert(path, mesh);
    ASSERT_TRUE(c.result) << c.error << c.err;
    EXPECT_EQ(c.err, "");
    // The mesh in memory holds triangles, two for each of the box's 6 sides, while the OBJ file
    // keeps the sides whole as 6 faces.
    EXPECT_EQ(mesh.size(), 12u);
    EXPECT_NE(c.out.find("\nCSG Time(s)\n"), std::string::npos) << c.out;
    EXPECT_NE(c.out.find("  reconstruction time : 0s\n"), std::string::npos) << c.out;

    const geometrycheck::ObjFile obj = geometrycheck::readObj(dir.file("Cube.obj"));
    ASSERT_TRUE(obj.readable);
    EXPECT_EQ(obj.faces.size(), 6u);
    EXPECT_NEAR(geometrycheck::volume(obj.faces), 1.0, 1e-5);
    EXPECT_NEAR(geometrycheck::winding(obj.faces, {2.5, 0.5, 0.5}), 1.0, 1e-9);
    // The translation moves the box to x = 2 to 3. Both bounds are exact in float, so they are
    // compared without a tolerance.
    for (const Triangle& t : mesh)
        for (const Vertex& v : {t.a, t.b, t.c})
            EXPECT_TRUE(v.x >= 2.0f && v.x <= 3.0f);
}

TEST(Pipeline, ASceneWithoutGeometryWritesAnEmptyGroup)
{
    TempDir dir;
    // The scene has text and parses, but none of its statements yields a solid. That counts as
    // success with an empty mesh, unlike an empty file, which is an error.
    const std::string path =
        dir.write("lights.pov", "// only settings\ncamera { location <0,0,-5> look_at <0,0,0> }\n"
                                "light_source { <1,1,1> color rgb <1,1,1> }\nplane { <0,1,0>, 0 }\n");
    Mesh mesh;
    const Captured c = convert(path, mesh);
    ASSERT_TRUE(c.result) << c.error << c.err;
    EXPECT_TRUE(mesh.empty());
    // Skips whatever is printed before the report. With nothing to build, every time is exactly 0,
    // so the whole layout can be compared as text.
    const std::string report = c.out.substr(c.out.find("\nCSG Time(s)\n"));
    EXPECT_EQ(report,
              "\nCSG Time(s)\n"
              "  meshing time        : 0s\n"
              "  construction time   : 0s\n"
              "  reconstruction time : 0s\n"
              "  inversion time      : 0s\n"
              "  transform time      : 0s\n"
              "  merge time          : 0s\n"
              "  --------------------- \n"
              "  total               : 0s\n");
    const geometrycheck::ObjFile obj = geometrycheck::readObj(dir.file("lights.obj"));
    ASSERT_TRUE(obj.readable);
    EXPECT_EQ(obj.groups.size(), 1u);
    EXPECT_TRUE(obj.faces.empty());
    EXPECT_TRUE(obj.positions.empty());
}

TEST(Pipeline, FailuresAfterTheParseBecomeCsgReadErrors)
{
    TempDir dir;
    // the output name is taken by a folder
    const std::string blocked = dir.write("blocked.pov", "box { <0,0,0>, <1,1,1> }");
    // A folder cannot be opened as a file, so this scene parses and builds and fails only when its
    // output is opened.
    std::filesystem::create_directory(dir.file("blocked.obj"));
    // an operation the merge does not support
    const std::string symmetric =
        dir.write("sym.pov", "symmetric_difference { box { <0,0,0>, <2,2,2> } box { <1,1,1>, <3,3,3> } }");
    struct Case {
        std::string path, error;
    } cases[] = {
        {blocked, "CSG read error:\nunable to open output file"},
        {symmetric, "CSG read error:\nCsgUtil::merge() : unsupported operation"},
    };
    // The two scenes fail at different stages, one in the merge and one at the output file, yet
    // both arrive with the same heading and without the report of times.
    for (const Case& c : cases) {
        Mesh mesh;
        const Captured r = convert(c.path, mesh);
        EXPECT_FALSE(r.result);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.out.find("CSG Time(s)"), std::string::npos) << "no report after a failure";
    }
}

TEST(Pipeline, TheOptionsChooseWhereAndInWhichFormatTheMeshGoes)
{
    TempDir dir;
    const std::string scene = dir.write("cube.pov", "box { <0,0,0>, <1,1,1> }");
    // The rows cover the choice of format: with neither option it is OBJ, format names and
    // extensions match in any case, and a named format makes an unfamiliar extension such as
    // ".mesh" acceptable.
    struct Case {
        std::string outputPath, format;
        std::string written;  // empty: beside the input
    } cases[] = {
        {"", "", ""},
        {"", "OBJ", ""},
        {dir.file("elsewhere.obj"), "", dir.file("elsewhere.obj")},
        {dir.file("Shouting.OBJ"), "", dir.file("Shouting.OBJ")},
        {dir.file("named.mesh"), "obj", dir.file("named.mesh")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outputPath + " " + c.format);
        // A file left by an earlier case would upset the last check of this loop, which expects
        // cube.obj to exist exactly when no output path was given. Removing a file that is not
        // there is no error.
        std::filesystem::remove(dir.file("cube.obj"));
        MeshIoOptions options;
        options.outputPath = c.outputPath;
        options.format = c.format;
        Mesh mesh;
        const Captured r = convert(scene, mesh, options);
        ASSERT_TRUE(r.result) << r.error << r.err;
        EXPECT_EQ(mesh.size(), 12u);
        const std::string written = c.written.empty() ? dir.file("cube.obj") : c.written;
        const geometrycheck::ObjFile obj = geometrycheck::readObj(written);
        ASSERT_TRUE(obj.readable);
        EXPECT_NEAR(geometrycheck::volume(obj.faces), 1.0, 1e-5);
        EXPECT_EQ(std::filesystem::exists(dir.file("cube.obj")), c.written.empty());
    }
}

TEST(Pipeline, UnknownFormatsAreRefusedBeforeTheSceneIsRead)
{
    TempDir dir;
    const std::string scene = dir.write("cube.pov", "box { <0,0,0>, <1,1,1> }");
    // In the second row the path has a known extension, but the unknown format named beside it
    // still decides and is refused.
    struct Case {
        std::string outputPath, format, error;
    } cases[] = {
        {"", "wrl", "unknown output format 'wrl'"},
        {dir.file("out.obj"), "nope", "unknown output format 'nope'"},
        {dir.file("out.wrl"), "", "no output format has the extension of '" + dir.file("out.wrl") + "'"},
    };
    for (const Case& c : cases) {
        MeshIoOptions options;
        options.outputPath = c.outputPath;
        options.format = c.format;
        Mesh mesh;
        const Captured r = convert(scene, mesh, options);
        EXPECT_FALSE(r.result);
        EXPECT_EQ(r.error, c.error);
        // Silence on both streams and a folder holding only the scene show that the refusal comes
        // before any reading or writing.
        EXPECT_EQ(r.out + r.err, "");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    }
}

TEST(Pipeline, RefusedAndUnreadableInputsReturnFalse)
{
    TempDir dir;
    Mesh mesh;
    // The name alone rules this file out, although its text is a valid scene.
    const Captured txt = convert(dir.write("scene.txt", "box { <0,0,0>, <1,1,1> }"), mesh);
    EXPECT_FALSE(txt.result);
    EXPECT_EQ(txt.error, "");
    EXPECT_EQ(txt.out + txt.err, ""); // refused without a word
    // This is the name the output rule would give for "scene.txt", since only ".pov" is replaced.
    EXPECT_FALSE(std::filesystem::exists(dir.file("scene.txt.obj")));

    // This name is accepted, so the failure comes from reading the file and, unlike the refusal
    // above, is explained on stderr.
    const Captured empty = convert(dir.write("empty.pov", ""), mesh);
    EXPECT_FALSE(empty.result);
    EXPECT_NE(empty.err.find("not found, is empty or cannot be opened."), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.file("empty.obj")));
}

// Each scene's OBJ must enclose the solid whose volume is given, with the
// probe points inside and outside.
TEST(Pipeline, ScenesComeOutAsClosedSurfacesOfTheRightSolid)
{
    const double box8 = 8.0;
    // Round solids are compared with the volume of their flat-sided tessellation, not of the ideal
    // shape. The scenes that name no segment count get 16 for spheres and 32 for cylinders and
    // cones.
    const double sphere16 = geometrycheck::tessellatedSphereVolume(1.0, 16);
    const double cyl32 = geometrycheck::polygonFrustumVolume(32, 1, 1, 2);
    struct Case {
        const char* name;
        const char* scene;
        // Volumes follow from the overlaps. The overlapping union is 8 + 8 - 1 = 15, and each
        // disjoint compound is 4 + 16 = 20, so the pair gives 40. The drilling cylinders are 6
        // long, but only the 4 inside the box count. Far from the origin, the second box reaches
        // 10 into the first along each axis and removes 1000 of 8000.
        double volume;
        // Points are chosen where a mistake would show: in the gap between the compounds, in a
        // hole or cavity, or where the solid lay before its transform. The empty intersection has
        // no inside points.
        std::vector<geometrycheck::P3> inside, outside;
    } cases[] = {
        {"box", "box { <0,0,0>, <2,2,2> }", box8, {{1, 1, 1}}, {{3, 1, 1}}},
        {"pyramid", "pyramid { <0,0,0>, <2,1,4> }", 8.0 / 3, {{1, 0.5, 2}}, {{0.1, 0.9, 0.1}}},
        {"wedge", "wedge { <0,0,0>, <2,1,4> }", 4, {{1, 0.5, 2}}, {{0.1, 0.9, 2}}},
        {"sphere", "sphere { <1,2,3>, 1 }", sphere16, {{1, 2, 3}}, {{1, 3.1, 3}}},
        {"cylinder", "cylinder { <0,0,0>, <2,0,0>, 1 }", cyl32, {{1, 0, 0}}, {{1, 1.1, 0}}},
        {"cone", "cone { <0,0,0>, 1, <0,2,0>, 0 }", geometrycheck::polygonFrustumVolume(32, 1, 0, 2), {{0, 1, 0}}, {{0.6, 1, 0}}},
        {"union overlapping", "union { box { <0,0,0>, <2,2,2> } box { <1,1,1>, <3,3,3> } }", 15, {{2.5, 2.5, 2.5}}, {{0.5, 2.5, 0.5}}},
        {"union touching", "union { box { <0,0,0>, <1,1,1> } box { <1,0,0>, <2,1,1> } }", 2, {{1, 0.5, 0.5}}, {{2.1, 0.5, 0.5}}},
        {"union disjoint", "union { box { <0,0,0>, <1,1,1> } box { <5,0,0>, <6,1,1> } }", 2, {{5.5, 0.5, 0.5}}, {{3, 0.5, 0.5}}},
        {"union of disjoint compounds",
         "union { union { box { <0,0,0>, <2,1,2> } box { <-1,1,-1>, <3,2,3> } } union { box { <5,0,0>, <7,1,2> } box { <4,1,-1>, <8,2,3> } } }",
         40, {{1, 0.5, 1}, {6, 0.5, 1}, {-0.5, 1.5, -0.5}}, {{3.5, 0.5, 1}, {3.5, 1.5, 1}}},
        {"intersection", "intersection { box { <0,0,0>, <2,2,2> } box { <1,1,1>, <3,3,3> } }", 1, {{1.5, 1.5, 1.5}}, {{0.5, 0.5, 0.5}}},
        {"intersection disjoint", "intersection { box { <0,0,0>, <1,1,1> } box { <5,0,0>, <6,1,1> } }", 0, {}, {{0.5, 0.5, 0.5}}},
        {"difference", "difference { box { <0,0,0>, <2,2,2> } box { <1,1,1>, <3,3,3> } }", 7, {{0.5, 0.5, 0.5}}, {{1.5, 1.5, 1.5}}},
        {"difference touching", "difference { box { <0,0,0>, <2,1,1> } box { <1,0,0>, <2,1,1> } }", 1, {{0.5, 0.5, 0.5}}, {{1.5, 0.5, 0.5}}},
        {"cavity", "difference { box { <-2,-2,-2>, <2,2,2> } sphere { <0,0,0>, 1 } }", 64 - sphere16, {{1.5, 1.5, 1.5}}, {{0, 0, 0}}},
        {"drilled", "difference { box { <-2,-2,-2>, <2,2,2> } cylinder { <-1,-3,-1>, <-1,3,-1>, 0.5 } cylinder { <1,3,1>, <1,-3,1>, 0.5 16 } }",
         64 - geometrycheck::polygonFrustumVolume(32, 0.5, 0.5, 4) - geometrycheck::polygonFrustumVolume(16, 0.5, 0.5, 4), {{1.5, 1.5, -1.5}}, {{-1, 1.5, -1}, {1, -1.9, 1}}},
        {"inverse inside intersection", "intersection { box { <0,0,0>, <2,2,2> } inverse { box { <1,1,1>, <3,3,3> } } }", 7, {{0.5, 0.5, 0.5}}, {{1.5, 1.5, 1.5}}},
        {"rotated", "box { <0,0,0>, <2,1,1> rotate <0,0,90> }", 2, {{0.5, -1.5, 0.5}}, {{-0.5, 1.5, 0.5}}},
        {"scaled and moved", "sphere { <0,0,0>, 1 scale <2,2,2> translate <10,0,0> }", 8 * sphere16, {{11.9, 0, 0}}, {{7.9, 0, 0}}},
        {"group transform", "union { box { <0,0,0>, <1,1,1> } box { <1,0,0>, <2,1,1> } scale <1,3,1> translate <0,0,5> }", 6, {{1.5, 2.5, 5.5}}, {{0.5, 0.5, 0.5}}},
        {"declared", "#declare B = box { <0,0,0>, <1,1,1> }\nunion { object { B } object { B translate <3,0,0> } }", 2, {{3.5, 0.5, 0.5}, {0.5, 0.5, 0.5}}, {{2, 0.5, 0.5}}},
        {"far from the origin", "difference { box { <4990,0,-5000>, <5010,20,-4980> } box { <5000,-1,-5001>, <5020,10,-4990> } }",
         8000 - 10 * 10 * 10, {{4995, 15, -4985}, {5005, 15, -4985}}, {{5005, 5, -4995}, {5015, 5, -4985}}},
        {"mirrored", "box { <1,0,0>, <2,1,1> scale <-1,1,1> }", 1, {{-1.5, 0.5, 0.5}}, {{1.5, 0.5, 0.5}}},
    };
    TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        // Files are numbered because the case names contain spaces and serve only as labels in
        // messages.
        const std::string stem = "scene" + std::to_string(n++);
        const std::string path = dir.write(stem + ".pov", c.scene);
        Mesh mesh;
        const Captured r = convert(path, mesh);
        ASSERT_TRUE(r.result) << c.name << ": " << r.error << r.err;
        const geometrycheck::ObjFile obj = geometrycheck::readObj(dir.file(stem + ".obj"));
        ASSERT_TRUE(obj.readable) << c.name;
        // The tolerance grows with the volume, but the added 1 keeps it at 1e-4 for the empty
        // intersection, where a purely relative one would be 0.
        EXPECT_NEAR(geometrycheck::volume(obj.faces), c.volume, 1e-4 * (1 + c.volume)) << c.name;
        // A winding number of 1 means the point is enclosed once by faces turned the right way.
        // Reversed faces would give -1, which is what the mirrored box guards against, and a
        // surface present twice would give 2.
        for (const auto& p : c.inside)
            EXPECT_NEAR(geometrycheck::winding(obj.faces, p), 1.0, 1e-6) << c.name;
        for (const auto& p : c.outside)
            EXPECT_NEAR(geometrycheck::winding(obj.faces, p), 0.0, 1e-6) << c.name;
        // the mesh holds the same surface as triangles
        geometrycheck::Surface triangles;
        // The triangles returned in memory are measured against the same volume, so a fault in
        // splitting the polygons shows even when the file is right.
        for (const Triangle& t : mesh)
            triangles.push_back({{t.a.x, t.a.y, t.a.z}, {t.b.x, t.b.y, t.b.z}, {t.c.x, t.c.y, t.c.z}});
        EXPECT_NEAR(geometrycheck::volume(triangles), c.volume, 1e-4 * (1 + c.volume)) << c.name;
    }
}

} // namespace
