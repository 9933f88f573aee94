// The program with --povray: a scene in the full language converts to an
// OBJ beside it, its warnings go to standard error, and a scene error or a
// runaway loop ends the run with the error's place and a failing exit code.

#include <gtest/gtest.h>

#include <string>

#include "app/runprogram.h"
#include "io/tempdir.h"
#include "support/objfile.h"

namespace {

TEST(PovrayRun, ConvertsAFullLanguageScene)
{
    TempDir dir;
    dir.write("row.pov", "#version 3.7;\n"
                         "#macro Block(P) box { P, P + <1, 1, 1> } #end\n"
                         "union { #for (I, 0, 2) Block(<2 * I, 0, 0>) #end }\n"
                         "blob { sphere { 0, 1, 1 } }\n");
    const RunResult r = runProgram(dir.path().string(), "facetforge", {"--povray", "--no-progress", "row.pov"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "warning: row.pov:4:1: blob is not converted\n");
    EXPECT_NE(r.out.find("final triangle count 36"), std::string::npos) << r.out;
    EXPECT_TRUE(std::filesystem::exists(dir.file("row.obj")));
}

TEST(PovrayRun, SceneErrorsAndRunawayLoopsFail)
{
    TempDir dir;
    dir.write("bad.pov", "sphere { 0, 1 banana }\n");
    dir.write("loop.pov", "#declare I = 0;\n#while (I < 10) #declare I = I + 1; #end\nbox { 0, 1 }\n");
    const struct {
        std::vector<std::string> args;
        std::string err; // a part of standard error
        int exitCode;
    } cases[] = {
        {{"--povray", "bad.pov"}, "error: bad.pov:1:15: unexpected 'banana' in sphere\n", 255},
        {{"--povray", "--max-iterations", "5", "loop.pov"},
         "error: loop.pov:2:37: the loop ran more than 5 times (raise the bound with --max-iterations)\n", 255},
        {{"--povray", "--max-iterations", "10", "loop.pov"}, "", 0},
    };
    for (const auto& c : cases) {
        const RunResult r = runProgram(dir.path().string(), "facetforge", c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        if (!c.err.empty()) {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        }
    }
}

} // namespace
