// The OBJ output as the program's run sees it: a box scene is written beside
// the input, and an output file that cannot be created ends the run with the
// error message and the failure exit code.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>

#include "outputtestutil.h"
#include "support/objfile.h"

using namespace outtest;

namespace {

class ObjOutputRun : public ScratchDir {
protected:
    void SetUp() override
    {
        // Only the program's own tests wait for it to be linked.
        if (std::string(FACETFORGE_BINARY).empty() || !std::filesystem::exists(FACETFORGE_BINARY))
            GTEST_SKIP() << "the program is not built";
        ScratchDir::SetUp();
        std::ofstream(file("scene.pov")) << "box { <-1, -2, -3>, <1, 2, 3> }\n";
    }

    // Runs the program on scene.pov in the scratch folder; returns the exit code.
    int run()
    {
        const std::string command = "cd '" + dir_.string() + "' && '" + FACETFORGE_BINARY +
                                    "' scene.pov > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

} // namespace

TEST_F(ObjOutputRun, BoxSceneIsWrittenBesideTheInput)
{
    ASSERT_EQ(run(), 0) << readFile(file("err.txt"));
    const geometrycheck::ObjFile obj = geometrycheck::parseObj(readFile(file("scene.obj")));
    ASSERT_EQ(obj.error, "");
    EXPECT_EQ(obj.groups, std::vector<std::string>{"object"});
    EXPECT_NEAR(geometrycheck::volume(obj.faces), 48.0, 1e-3);
    EXPECT_TRUE(geometrycheck::closedSurface(obj));
    EXPECT_TRUE(geometrycheck::windingMatchesNormals(obj));
}

TEST_F(ObjOutputRun, UncreatableOutputEndsTheRunWithTheMessage)
{
    std::filesystem::create_directory(file("scene.obj")); // a folder where the file should go
    EXPECT_EQ(run(), 255);
    EXPECT_NE(readFile(file("err.txt")).find("CSG read error:\nunable to open output file"), std::string::npos)
        << readFile(file("err.txt"));
    EXPECT_TRUE(std::filesystem::is_directory(file("scene.obj")));
}
