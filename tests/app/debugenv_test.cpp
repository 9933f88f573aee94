/*
 * Runs the facetforge program with different values of the FACETFORGE_DEBUG variable and checks
 * the exit code, console text, warnings and files that result. Most tests start the program
 * through runProgram in a temporary folder, while one calls runFacetforge inside the test process
 * so that it can read the debug switches afterwards. Runs within a test share one folder and write
 * the same d.obj, so a baseline has to be read before the next run starts.
 */
#include <gtest/gtest.h>


#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/commandline.h"
#include "app/runprogram.h"
#include "io/tempdir.h"
#include "util/debugswitches.h"

namespace {

// Runs the program on one scene in folder cwd, with FACETFORGE_DEBUG set to
// `variable`, or removed from the environment when variable is null.
RunResult run(const std::string& cwd, const std::string& scene, const char* variable)
{
    return runProgram(cwd, "facetforge", {scene}, variable);
}

// The output with the timing figures blanked, so two runs compare equal.
std::string withoutTimes(const std::string& out)
{
    // Only lines that mention "time" or "total" lose what follows " : ", so a change in any other
    // line still shows. A line such as "total time : 1.25s" becomes "total time".
    std::istringstream in(out);
    std::string line, result;
    while (std::getline(in, line)) {
        const std::size_t colon = line.find(" : ");
        if (colon != std::string::npos && (line.find("time") != std::string::npos ||
                                           line.find("total") != std::string::npos))
            line = line.substr(0, colon);
        result += line + "\n";
    }
    return result;
}

// The boxes overlap in the cube from 1 to 2 on each axis, so the difference really has to cut a
// corner away.
const char* const twoBoxes = "difference { box { <0,0,0>, <2,2,2> } box { <1,1,1>, <3,3,3> } }\n";

} // namespace

TEST(DebugVariable, UnsetOrEmptyLeavesTheRunAsItIs)
{
    TempDir dir;
    dir.write("d.pov", twoBoxes);
    const RunResult plain = run(dir.path().string(), "d.pov", nullptr);
    ASSERT_EQ(plain.exitCode, 0);
    EXPECT_EQ(plain.err, "");
    EXPECT_NE(plain.out.find("final triangle count "), std::string::npos) << plain.out;
    // Kept in memory because the runs below write to the same d.obj.
    const std::string obj = readAll(dir.file("d.obj"));
    EXPECT_FALSE(obj.empty());

    // The second value holds a separator and blanks but no name, and must not give a warning about
    // an empty name.
    for (const char* variable : {"", " , "}) {
        const RunResult r = run(dir.path().string(), "d.pov", variable);
        EXPECT_EQ(r.exitCode, 0) << '"' << variable << '"';
        EXPECT_EQ(r.err, "") << '"' << variable << '"';
        EXPECT_EQ(withoutTimes(r.out), withoutTimes(plain.out)) << '"' << variable << '"';
        EXPECT_EQ(readAll(dir.file("d.obj")), obj) << '"' << variable << '"';
    }
}

TEST(DebugVariable, NamedSwitchesTakeEffectAndUnknownNamesWarn)
{
    TempDir dir;
    dir.write("d.pov", twoBoxes);
    // The leaf rule only shows when the first check of the rules is off.
    const RunResult r =
        run(dir.path().string(), "d.pov", "nosuch,collapseTrivialChildren=off,useLeafRule,traceRules,other");
    EXPECT_EQ(r.exitCode, 0);
    // The warnings follow the order of the names in the variable, and the known switches between
    // the two bad names add none.
    EXPECT_EQ(r.err,
              "warning: FACETFORGE_DEBUG: unknown switch 'nosuch' ignored\n"
              "warning: FACETFORGE_DEBUG: unknown switch 'other' ignored\n");
    // Searching backwards from position 0 can match only at the start of the text, so the trace
    // line has to follow the reading line directly, with its own \r\n ending.
    EXPECT_EQ(r.out.rfind("reading file d.pov\napplying leaf rule\r\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("final triangle count "), std::string::npos) << r.out;

    // The same scene without the variable shows that the trace line comes from the switches and
    // not from the scene.
    const RunResult plain = run(dir.path().string(), "d.pov", nullptr);
    EXPECT_EQ(plain.out.find("applying"), std::string::npos) << plain.out;
}

TEST(DebugVariable, IsAppliedAfterTheFixedValuesAreSet)
{
    TempDir dir;
    const std::string scene = dir.write("cube.pov", "box { <0,0,0>, <1,1,1> }\n");
    const char* saved = std::getenv("FACETFORGE_DEBUG");
    // Copied at once, since setenv may invalidate the text getenv returned. After this the pointer
    // serves only to tell whether the variable was set.
    const std::string savedText = saved ? saved : "";
    ASSERT_EQ(setenv("FACETFORGE_DEBUG", "checkMergeResults,classifyBeforeSplit=off,bogus", 1), 0);

    const char* argv[] = {"facetforge", scene.c_str()};
    std::ostringstream out, err;
    const int code = runFacetforge(2, argv, out, err);
    // Taken before setDebugSwitches is called again below, so the checks see the values that were
    // in force for this run.
    const bool checkResults = debug::checkMergeResults, classify = debug::classifyBeforeSplit;

    // A variable that was unset is removed again rather than set to an empty string, which leaves
    // the environment as the test found it.
    if (saved)
        setenv("FACETFORGE_DEBUG", savedText.c_str(), 1);
    else
        unsetenv("FACETFORGE_DEBUG");
    // The switches are globals of the test process, so they are set again once the environment is
    // restored, for the sake of later tests.
    debug::setDebugSwitches();

    EXPECT_EQ(code, 0);
    EXPECT_TRUE(checkResults);
    EXPECT_FALSE(classify);
    EXPECT_EQ(err.str(), "warning: FACETFORGE_DEBUG: unknown switch 'bogus' ignored\n");
}

TEST(DebugVariable, MergeLogsGoIntoAnExistingLogsFolderOnly)
{
    TempDir dir;
    dir.write("d.pov", twoBoxes);
    const RunResult plain = run(dir.path().string(), "d.pov", nullptr);
    ASSERT_EQ(plain.exitCode, 0);

    // No folder: the same run, and nothing but the OBJ file beside the scene.
    const RunResult noFolder = run(dir.path().string(), "d.pov", "writeMergeLogs");
    EXPECT_EQ(noFolder.exitCode, 0);
    EXPECT_EQ(noFolder.err, "");
    EXPECT_EQ(withoutTimes(noFolder.out), withoutTimes(plain.out));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    // A directory iterator gives its entries in no fixed order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"d.obj", "d.pov"}));

    // The folder is the only difference from the run before, so the logs checked below depend on
    // it alone.
    std::filesystem::create_directory(dir.path() / "logs");
    const RunResult logged = run(dir.path().string(), "d.pov", "writeMergeLogs");
    EXPECT_EQ(logged.exitCode, 0);
    EXPECT_EQ(logged.err, "");
    EXPECT_EQ(withoutTimes(logged.out), withoutTimes(plain.out));
    for (const char* name :
         {"merge00_ina.asc", "merge00_ina.xml", "merge00_inb.xml", "merge00_out.xml", "p0001.asc"})
        EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "logs" / name)) << name;
    EXPECT_EQ(readAll(dir.file("logs/merge00_ina.xml")).rfind("<partition>\n", 0), 0u);
}
