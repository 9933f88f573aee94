// The converted solids against POV-Ray itself: for each scene POV-Ray prints,
// with inside(), whether each of a few thousand random points lies in the
// object; the converted mesh's winding number must agree except for a small
// share of points next to the tessellated curved surfaces.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "povraytestsupport.h"

namespace {

namespace fs = std::filesystem;

bool havePovray()
{
    return std::system("povray --version > /dev/null 2>&1") == 0 ||
           std::system("command -v povray > /dev/null 2>&1") == 0;
}

struct Sample {
    double x, y, z;
    bool inside;
};

// POV-Ray's verdicts on `count` points drawn uniformly from the box lo..hi.
std::vector<Sample> povrayInside(const std::string& object, const std::string& name, double lo, double hi, int count)
{
    // One folder per process: test runs of other builds may run beside this one.
    const fs::path dir =
        fs::temp_directory_path() / ("facetforge-povray-ref-" + name + "-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path scene = dir / "scene.pov";
    {
        std::ofstream out(scene);
        out << "#version 3.7;\n#declare Obj = " << object << ";\n#declare S = seed(17);\n"
            << "#for (I, 1, " << count << ")\n"
            << "  #declare P = <rand(S), rand(S), rand(S)> * " << (hi - lo) << " + " << lo << ";\n"
            << "  #debug concat(\"PT|\", vstr(3, P, \" \", 0, 9), \" \", str(inside(Obj, P), 0, 0), \"\\n\")\n"
            << "#end\n";
    }
    const fs::path log = dir / "out.txt";
    const std::string command = "cd '" + dir.string() + "' && povray +Iscene.pov +O/dev/null -D +W1 +H1 > '" +
                                log.string() + "' 2>&1";
    std::system(command.c_str());
    std::vector<Sample> samples;
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        const size_t at = line.find("PT|");
        if (at == std::string::npos)
            continue;
        std::istringstream ls(line.substr(at + 3));
        Sample s{};
        int flag = 0;
        if (ls >> s.x >> s.y >> s.z >> flag) {
            s.inside = flag != 0;
            samples.push_back(s);
        }
    }
    fs::remove_all(dir);
    return samples;
}

TEST(PovrayReference, PointMembershipMatchesPovRay)
{
    if (!havePovray())
        GTEST_SKIP() << "povray is not installed";
    const struct {
        const char* name;
        const char* object; // the object, declared as Obj in both readers
        double lo, hi;      // the sampled cube
        double allowed;     // share of points that may disagree (curved surfaces)
    } cases[] = {
        {"box", "box { <-1, -0.5, -0.7>, <0.8, 1, 0.9> rotate <20, 30, 40> }", -1.6, 1.6, 0.0},
        {"matrix", "box { -1, 1 matrix <1, 0.5, 0, 0, 1, 0, 0.3, 0, 1, 0.2, 0.1, 0> }", -2, 2, 0.0},
        {"sphere", "sphere { <0.2, 0, 0>, 1.2 scale <1, 0.5, 1> }", -1.6, 1.6, 0.004},
        {"cylinder", "cylinder { <-1, -1, 0>, <1, 1, 0.5>, 0.6 }", -1.8, 1.8, 0.004},
        {"cone", "cone { <0, -1, 0>, 1, <0, 1, 0>, 0.3 open rotate x * 30 }", -1.5, 1.5, 0.004},
        {"torus", "torus { 1, 0.4 rotate <60, 0, 20> }", -1.6, 1.6, 0.004},
        {"plane", "intersection { sphere { 0, 1.2 } plane { <1, 1, 0>, 0.3 } }", -1.5, 1.5, 0.004},
        {"difference",
         "difference { box { -1, 1 } sphere { <1, 1, 1>, 1.2 } cylinder { -2 * z, 2 * z, 0.3 } }", -1.5, 1.5,
         0.004},
        {"inverse", "intersection { box { -1, 1 } object { sphere { 0, 1.1 } inverse } }", -1.5, 1.5, 0.004},
        {"clipped", "sphere { 0, 1 clipped_by { box { <-2, -2, -2>, <2, 0.2, 2> } } }", -1.5, 1.5, 0.004},
        {"lathe", "lathe { linear_spline 5, <0.2, -1>, <1, -0.5>, <0.6, 0.4>, <0.9, 1>, <0.2, -1> }", -1.2,
         1.2, 0.015},
        {"sor", "sor { 5, <0, -1.2>, <0.5, -1>, <1, 0>, <0.3, 1>, <0.2, 1.2> }", -1.3, 1.3, 0.015},
        {"prism",
         "prism { linear_sweep linear_spline -0.5, 1, 8, <-1, -1>, <1, -1>, <1, 1>, <-1, 1>, <-1, -1>, "
         "<-0.5, -0.5>, <0.5, -0.5>, <0, 0.5> }",
         -1.3, 1.3, 0.0},
        // Two bezier pieces: a half-disc-like lens.
        {"bezier",
         "prism { bezier_spline 0, 1, 8, <-1, 0>, <-1, 1.3>, <1, 1.3>, <1, 0>,"
         " <1, 0>, <1, -0.6>, <-1, -0.6>, <-1, 0> }",
         -1.2, 1.2, 0.004},
        // Control points open each sub-polygon (and close a cubic one); the second is a hole.
        {"prism-quadratic",
         "prism { quadratic_spline -0.5, 1, 12, <-0.5, 0.8>, <-1, -1>, <1, -1>, <0.6, 0.7>,"
         " <-0.5, 0.8>, <-1, -1>, <0, 0>, <-0.3, -0.5>, <0.3, -0.5>, <0.2, 0.1>, <0, 0>,"
         " <-0.3, -0.5> }",
         -1.2, 1.2, 0.006},
        {"prism-cubic",
         "prism { cubic_spline 0, 1, 7, <-0.5, 0.8>, <-1, -1>, <1, -1>, <0.6, 0.7>, <-0.5, 0.8>,"
         " <-1, -1>, <1, -1> }",
         -1.2, 1.2, 0.006},
        {"conic", "prism { conic_sweep linear_spline 0.2, 1, 4, <-1, -1>, <1, -1>, <1, 1>, <-1, 1> }", -1.2,
         1.2, 0.0},
        {"superellipsoid", "superellipsoid { <0.3, 0.6> rotate y * 30 }", -1.3, 1.3, 0.006},
        // Kerning (A V), holes (A, O), the first glyph's side bearing (H), spacing in x and y.
        {"text", "text { ttf \"timrom.ttf\" \"HAVO\" 1, <0.02, 0.05, 0> scale <0.45, 1.6, 1.2> }", -0.1, 1.4,
         0.01},
        {"text-turned", "text { ttf \"cyrvetic.ttf\" \"g8\" 1, 0 scale <1, 1.8, 1> rotate <15, -25, 0> }",
         -0.7, 1.6, 0.01},
        {"mesh",
         "mesh { triangle { <0, 0, 0>, <1, 0, 0>, <0, 1, 0> } triangle { <0, 0, 0>, <0, 0, 1>, <1, 0, 0> }"
         " triangle { <0, 0, 0>, <0, 1, 0>, <0, 0, 1> } triangle { <1, 0, 0>, <0, 0, 1>, <0, 1, 0> }"
         " inside_vector <1, 1, 1> }",
         -0.2, 1.2, 0.0},
    };
    for (const auto& c : cases) {
        const std::vector<Sample> reference = povrayInside(c.object, c.name, c.lo, c.hi, 1500);
        ASSERT_EQ(reference.size(), 1500u) << c.name << ": POV-Ray printed too few points";
        const geometrycheck::Surface s =
            povraytest::surfaceOf(std::string("#declare Obj = ") + c.object + ";\nobject { Obj }", 48);
        int disagree = 0, in = 0;
        for (const Sample& p : reference) {
            in += p.inside ? 1 : 0;
            if (povraytest::inside(s, p.x, p.y, p.z) != p.inside)
                ++disagree;
        }
        EXPECT_GT(in, 50) << c.name << ": too few points inside to judge";
        EXPECT_LE(disagree, static_cast<int>(c.allowed * 1500)) << c.name << ": " << disagree << " of 1500 disagree";
    }
}

} // namespace
