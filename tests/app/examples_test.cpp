/*
 * Converts the example scenes with the real program and checks each OBJ file as a solid: its
 * volume has to lie within bounds and chosen points have to be inside or outside. Each scene is
 * copied to a temporary folder, run through the shell, read back and measured.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "io/tempdir.h"
#include "support/objfile.h"

namespace {

const std::filesystem::path examples = std::filesystem::path(FACETFORGE_TEST_DATA) / ".." / ".." / "examples";

// Each example converts cleanly into an outward, closed surface around the
// solid it describes.
TEST(Examples, EveryExampleConverts)
{
    // A point in a hollow counts as outside, as the centre of box-with-cavity does. The volume
    // must lie strictly between the two bounds; for wedge-house they are 45.408 less and plus
    // 0.001.
    struct Case {
        const char* file;
        std::vector<geometrycheck::P3> inside, outside;
        double minVolume, maxVolume;
    } cases[] = {
        {"box-with-cavity", {{1.8, 1.8, 1.8}, {-1.8, 0, 0}}, {{0, 0, 0}, {2.1, 0, 0}},
         64 - geometrycheck::tessellatedSphereVolume(1.5, 24) - 1e-3, 64 - geometrycheck::tessellatedSphereVolume(1.5, 24) + 1e-3},
        {"drilled-block", {{-1, 0.5, 1.5}, {1, -0.5, -1.5}}, {{0, 0, 0}, {2, 0.9, 0}, {-1, 0, 0}}, 40, 48},
        {"sphere-union", {{0, 0, 0}, {0, 1.9, 0}}, {{0, 3, 0}, {0, 0, 2}}, 7, 17.8},
        // three disjoint houses of 9 + 4.896 and a tower of 3 + 0.72
        {"wedge-house", {{1, 1, 1.5}, {4, 2.5, 1.5}, {4.5, 1, 5}, {-1, 4, 1.5}}, {{2.5, 0.5, 1.5}, {1, 3, 1.5}, {4.5, 1, 3.5}},
         3 * 13.896 + 3.72 - 1e-3, 3 * 13.896 + 3.72 + 1e-3},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string name = std::string(c.file) + ".pov";
        // The program writes the OBJ file beside its input, so working on a copy keeps the
        // examples folder unchanged.
        std::filesystem::copy_file(examples / name, dir.path() / name);
        // The cd affects only the shell that std::system starts, not the test process.
        const std::string command = "cd '" + dir.path().string() + "' && '" FACETFORGE_BINARY "' " + name +
                                    " > " + c.file + ".out 2> " + c.file + ".err";
        const int status = std::system(command.c_str());
        // The exit status has a meaning only when the process ended normally, not by a signal.
        ASSERT_TRUE(WIFEXITED(status)) << c.file;
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.file;
        EXPECT_EQ(readAll(dir.file(std::string(c.file) + ".err")), "") << c.file;

        const geometrycheck::ObjFile obj = geometrycheck::readObj(dir.file(std::string(c.file) + ".obj"));
        ASSERT_TRUE(obj.readable) << c.file;
        const double v = geometrycheck::volume(obj.faces);
        EXPECT_GT(v, c.minVolume) << c.file;
        EXPECT_LT(v, c.maxVolume) << c.file;
        // A closed surface facing outward winds once around an inner point and not at all around
        // an outer one. Reversed faces would give -1 inside, and a gap would give a fraction.
        for (const auto& p : c.inside)
            EXPECT_NEAR(geometrycheck::winding(obj.faces, p), 1.0, 1e-6) << c.file << " " << p.x << " " << p.y << " " << p.z;
        for (const auto& p : c.outside)
            EXPECT_NEAR(geometrycheck::winding(obj.faces, p), 0.0, 1e-6) << c.file << " " << p.x << " " << p.y << " " << p.z;
    }
}

} // namespace
