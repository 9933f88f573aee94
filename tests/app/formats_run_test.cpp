// Every output format as the program writes it with -o, read back by this
// project's readers and by Debian's assimp and admesh, against the OBJ of
// the same scene; --format, --preview, and the errors of named outputs.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/runprogram.h"
#include "io/tempdir.h"
#include "preview/previewimage.h"
#include "support/meshreadback.h"
#include "support/threemfreadback.h"

namespace fs = std::filesystem;
using readback::Soup;

namespace {

// A block drilled through twice, with a spherical pocket: round faces, many
// polygon sizes, coordinates that are not round numbers.
const char* const scene = "difference {\n"
                          "  box { <-3, -1, -2>, <3, 1, 2> }\n"
                          "  cylinder { <-1.5, -2, 0>, <-1.5, 2, 0>, 0.6 }\n"
                          "  cylinder { <1.5, 0, -3>, <1.5, 0, 3>, 0.45 }\n"
                          "  sphere { <0, 1, 0.3>, 0.7 }\n"
                          "}\n";

struct Case {
    std::vector<std::string> options;
    std::string file;
    Soup (*read)(const std::string&);
};

const std::vector<Case> cases = {
    {{"-o", "out.stl"}, "out.stl", readback::readBinaryStl},
    {{"--ascii", "-o", "ascii.stl"}, "ascii.stl", readback::readAsciiStl},
    {{"--output=out.ply"}, "out.ply", readback::readBinaryPly},
    {{"-o", "out.off"}, "out.off", readback::readOff},
    {{"-o", "out.3mf"}, "out.3mf", readback::readThreeMf},
    {{"-o", "sub/out.OBJ"}, "sub/out.OBJ", readback::readObj},
    // --format wins over the extension, and without -o names the file beside the input.
    {{"-o", "named.dat", "--format", "stl"}, "named.dat", readback::readBinaryStl},
    {{"--format", "PLY"}, "s.ply", readback::readBinaryPly},
};

// Output of a shell command, or empty when it cannot run.
std::string capture(const std::string& command)
{
    std::string text;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
        text.append(buffer, n);
    return text;
}

bool haveTool(const char* name)
{
    return std::system((std::string("command -v ") + name + " > /dev/null 2>&1").c_str()) == 0;
}

// The number after a label in a tool's report, or -1.
double numberAfter(const std::string& text, const std::string& label)
{
    const std::size_t at = text.find(label);
    return at == std::string::npos ? -1 : std::atof(text.c_str() + at + label.size());
}

class FormatsRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.write("s.pov", scene);
        fs::create_directory(dir.file("sub"));
        const RunResult r = runProgram(dir.path().string(), "facetforge", {"s.pov"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        obj = readback::readObj(readAll(dir.file("s.obj")));
        ASSERT_EQ(obj.error, "");
        ASSERT_GT(obj.triangles.size(), 100u);
    }

    TempDir dir;
    Soup obj;
};

TEST_F(FormatsRun, EveryFormatReadsBackAsTheObjOfTheSameRun)
{
    const readback::Bounds objBounds = readback::bounds(obj);
    for (const Case& c : cases) {
        std::vector<std::string> args = c.options;
        args.push_back("s.pov");
        const std::string label = c.file;
        SCOPED_TRACE(label);
        const RunResult r = runProgram(dir.path().string(), "facetforge", args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const Soup s = c.read(readAll(dir.file(c.file)));
        ASSERT_EQ(s.error, "");
        EXPECT_EQ(s.triangles.size(), obj.triangles.size());
        const readback::Bounds b = readback::bounds(s);
        for (int k = 0; k < 3; ++k) {
            // The OBJ rounds to six decimals.
            EXPECT_NEAR(b.low[k], objBounds.low[k], 1e-6);
            EXPECT_NEAR(b.high[k], objBounds.high[k], 1e-6);
        }
        EXPECT_NEAR(readback::volume(s), readback::volume(obj), 1e-4);
        EXPECT_GT(readback::volume(s), 40.0);
    }
}

TEST_F(FormatsRun, AssimpReadsTheFormatsWithTheSameTrianglesAndBounds)
{
    if (!haveTool("assimp"))
        GTEST_SKIP() << "assimp is not installed";
    const readback::Bounds objBounds = readback::bounds(obj);
    // Debian's assimp (5.2) cannot open the Zip64 container lib3mf writes,
    // so 3MF is read back through lib3mf only. The OBJ is the plain run's
    // writer, whose fans assimp counts with their degenerate triangles.
    for (const Case& c : cases) {
        if (c.file == "out.3mf" || c.file == "sub/out.OBJ")
            continue;
        std::vector<std::string> args = c.options;
        args.push_back("s.pov");
        SCOPED_TRACE(c.file);
        ASSERT_EQ(runProgram(dir.path().string(), "facetforge", args).exitCode, 0);
        // assimp picks the reader by extension.
        std::string path = dir.file(c.file);
        if (c.file == "named.dat") {
            fs::rename(path, dir.file("named.stl"));
            path = dir.file("named.stl");
        }
        const std::string info = capture("assimp info '" + path + "' 2>&1");
        EXPECT_EQ(numberAfter(info, "Faces:"), double(obj.triangles.size())) << info;
        const std::size_t min = info.find("Minimum point");
        const std::size_t max = info.find("Maximum point");
        ASSERT_NE(min, std::string::npos) << info;
        ASSERT_NE(max, std::string::npos) << info;
        double lo[3], hi[3];
        ASSERT_EQ(std::sscanf(info.c_str() + min, "Minimum point (%lf %lf %lf)", &lo[0], &lo[1], &lo[2]), 3);
        ASSERT_EQ(std::sscanf(info.c_str() + max, "Maximum point (%lf %lf %lf)", &hi[0], &hi[1], &hi[2]), 3);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(lo[k], objBounds.low[k], 2e-6);
            EXPECT_NEAR(hi[k], objBounds.high[k], 2e-6);
        }
    }
}

TEST_F(FormatsRun, AdmeshReadsBothStlForms)
{
    if (!haveTool("admesh"))
        GTEST_SKIP() << "admesh is not installed";
    for (const char* file : {"out.stl", "ascii.stl"}) {
        SCOPED_TRACE(file);
        std::vector<std::string> args{"-o", file, "s.pov"};
        if (std::string(file) == "ascii.stl")
            args.push_back("--ascii");
        ASSERT_EQ(runProgram(dir.path().string(), "facetforge", args).exitCode, 0);
        // Only read: no repairs, so the counts are those of the file.
        const std::string report = capture("admesh -n -u -f -d -v '" + dir.file(file) + "' 2>&1");
        EXPECT_EQ(numberAfter(report, "Number of facets                 :"), double(obj.triangles.size()))
            << report;
        EXPECT_NEAR(numberAfter(report, "Max X = "), readback::bounds(obj).high[0], 1e-5) << report;
    }
}

TEST_F(FormatsRun, CleanStlNeedsNoRepairByAdmesh)
{
    if (!haveTool("admesh"))
        GTEST_SKIP() << "admesh is not installed";
    const RunResult r = runProgram(dir.path().string(), "facetforge", {"--clean", "-o", "clean.stl", "s.pov"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // admesh checks and repairs; a mesh that needs nothing keeps every count 0.
    const std::string report = capture("admesh '" + dir.file("clean.stl") + "' 2>&1");
    for (const char* label :
         {"Facets with 1 disconnected edge  :", "Facets with 2 disconnected edges :",
          "Facets with 3 disconnected edges :", "Total disconnected facets        :", "Degenerate facets     :",
          "Edges fixed           :", "Facets removed        :", "Facets added          :",
          "Facets reversed       :", "Backwards edges       :", "Normals fixed         :"}) {
        SCOPED_TRACE(label);
        EXPECT_EQ(numberAfter(report, label), 0.0) << report;
    }
    EXPECT_EQ(numberAfter(report, "Number of parts       :"), 1.0) << report;
    EXPECT_NEAR(numberAfter(report, "Volume   :"), readback::volume(obj), 1e-3) << report;
}

TEST_F(FormatsRun, PreviewIsAPictureOfTheMesh)
{
    const RunResult r =
        runProgram(dir.path().string(), "facetforge", {"s.pov", "--preview", "sub/s.png", "--quiet"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const PreviewImage image = decodePng(readAll(dir.file("sub/s.png")));
    EXPECT_EQ(image.width, 480);
    EXPECT_EQ(image.height, 360);
    std::size_t shaded = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            shaded += image.pixel(x, y) != std::array<std::uint8_t, 3>{246, 246, 246};
    // The block fills a good part of the picture, not all of it.
    EXPECT_GT(shaded, std::size_t(image.width * image.height / 5));
    EXPECT_LT(shaded, std::size_t(image.width * image.height * 9 / 10));
    // The mesh is still written beside the input, the same as without.
    EXPECT_EQ(readback::readObj(readAll(dir.file("s.obj"))).triangles.size(), obj.triangles.size());
}

TEST_F(FormatsRun, NamedOutputsThatCannotBeWrittenAreNamedInTheError)
{
    fs::create_directory(dir.file("folder.stl"));
    const struct {
        std::vector<std::string> args;
        std::string err;
        int exitCode;
    } errors[] = {
        {{"-o", "missing/x.stl"},
         "file read error (s.pov) : CSG read error:\nunable to open output file 'missing/x.stl'\n"
         "file 's.pov' cannot be read.\n",
         255},
        {{"-o", "folder.stl"},
         "file read error (s.pov) : CSG read error:\nunable to open output file 'folder.stl'\n"
         "file 's.pov' cannot be read.\n",
         255},
        // A place that takes no files, even from root.
        {{"-o", "/proc/facetforge-test.stl"},
         "file read error (s.pov) : CSG read error:\nunable to open output file '/proc/facetforge-test.stl'\n"
         "file 's.pov' cannot be read.\n",
         255},
        {{"--preview", "missing/p.png"},
         "file read error (s.pov) : CSG read error:\nunable to open output file 'missing/p.png'\n"
         "file 's.pov' cannot be read.\n",
         255},
        {{"-o", "x.xyz"}, "facetforge: no output format has the extension of 'x.xyz' (see --help)\n", 255},
        {{"-o", "s.pov"},
         "facetforge: -o names the input 's.pov', which is never overwritten (see --help)\n",
         255},
        {{"-o", "./sub/../s.pov", "--format", "stl"},
         "facetforge: -o names the input 's.pov', which is never overwritten (see --help)\n",
         255},
        {{"--preview", "s.pov"},
         "facetforge: --preview names the input 's.pov', which is never overwritten (see --help)\n",
         255},
        {{"--preview", "a.stl", "-o", "a.stl"},
         "facetforge: --preview and -o name the same file 'a.stl' (see --help)\n",
         255},
    };
    const std::string input = readAll(dir.file("s.pov"));
    for (const auto& e : errors) {
        std::vector<std::string> args = e.args;
        args.insert(args.begin(), "s.pov");
        SCOPED_TRACE(args[1] + " " + args[2]);
        const RunResult r = runProgram(dir.path().string(), "facetforge", args);
        EXPECT_EQ(r.exitCode, e.exitCode);
        EXPECT_EQ(r.err, e.err);
        EXPECT_EQ(readAll(dir.file("s.pov")), input);
    }
    EXPECT_FALSE(fs::exists(dir.file("missing")));
    EXPECT_FALSE(fs::exists(dir.file("x.xyz")));
    EXPECT_FALSE(fs::exists(dir.file("a.stl")));
    EXPECT_TRUE(fs::is_empty(dir.file("folder.stl")));
    // Nothing but the input, its OBJ, and the two folders.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 4);
}

} // namespace
