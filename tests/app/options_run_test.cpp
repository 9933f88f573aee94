// The program's command line with options: the plain positional rules still
// apply to what remains, bad options end the run with one line, and --quiet
// silences standard output without changing what is written.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "app/runprogram.h"
#include "io/tempdir.h"

namespace {

// The sphere spans 0.1 to 1.9 on each axis, so it stays within the box and leaves a closed cavity.
const char* const scene = "difference { box { <0,0,0>, <2,2,2> } sphere { <1,1,1>, 0.9 } }\n";

// The "final triangle count" line of a run's standard output.
std::string countLine(const std::string& out)
{
    // The result has no line end, and is empty when the text lacks the line. If no line end
    // follows, the length becomes very large and substr stops at the end of the text.
    const std::size_t at = out.find("final triangle count ");
    return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
}

TEST(ProgramOptionsRun, NoInputLeftGivesTheUsageMessage)
{
    TempDir dir;
    // In the last list x.stl and 2 are the values of their options, so neither may be taken for
    // the input file. The first list spells out its type because the loop deduces the element type
    // from it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--quiet"}, {"--no-progress", "--"}, {"-o", "x.stl", "--threads", "2"}}) {
        const RunResult r = runProgram(dir.path().string(), "/opt/bin/facetforge", args);
        EXPECT_EQ(r.exitCode, 255);
        EXPECT_EQ(r.out, "");
        // The message has the bare program name although the run uses a name with a folder.
        EXPECT_EQ(r.err, "usage: facetforge <infile>\n");
    }
}

TEST(ProgramOptionsRun, BadOptionEndsTheRunWithOneLinePointingAtHelp)
{
    TempDir dir;
    dir.write("s.pov", scene);
    // The bad option stands both before and after the input, and one case ends right where a value
    // is due.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"s.pov", "--bogus"}, "facetforge: unknown option --bogus (see --help)\n"},
        {{"--threads", "-3", "s.pov"},
         "facetforge: --threads: Value -3 not in range 1 to 1024 (see --help)\n"},
        {{"s.pov", "--output"}, "facetforge: option --output needs a value (see --help)\n"},
    };
    for (const auto& c : cases) {
        const RunResult r = runProgram(dir.path().string(), "facetforge", c.args);
        EXPECT_EQ(r.exitCode, 255);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
    // The scene itself is valid, so the absence of its OBJ file shows that a bad option stops the
    // run before any mesh is written.
    EXPECT_FALSE(std::filesystem::exists(dir.file("s.obj")));
}

TEST(ProgramOptionsRun, HelpAndVersionPrintAndSucceed)
{
    TempDir dir;
    // No file ignored.pov exists in the folder, and still no error may appear, because help comes
    // before the input is looked at.
    RunResult r = runProgram(dir.path().string(), "facetforge", {"--help", "ignored.pov"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("usage: facetforge [options] <infile> [ignored] [-debug]\n", 0), 0u) << r.out;
    // The leading line end ties the match to the start of a line in the option list.
    EXPECT_NE(r.out.find("\n  --segments N "), std::string::npos);
    EXPECT_EQ(r.err, "");
    r = runProgram(dir.path().string(), "facetforge", {"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "facetforge " FACETFORGE_VERSION "\n");
}

TEST(ProgramOptionsRun, OptionsAnywhereLeaveTheRunAsWithout)
{
    TempDir dir;
    dir.write("s.pov", scene);
    // Here x and -debug hold the second and third positions. The runs below put options between
    // them, which must not shift these positions.
    const RunResult plain = runProgram(dir.path().string(), "facetforge", {"s.pov", "x", "-debug"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    const std::string obj = readAll(dir.file("s.obj"));
    // Removed so that the next comparison can only read a file written by the next run.
    std::filesystem::remove(dir.file("s.obj"));

    const RunResult moved = runProgram(dir.path().string(), "facetforge",
                                       {"--no-progress", "s.pov", "--no-progress", "x", "-debug"});
    EXPECT_EQ(moved.exitCode, 0);
    EXPECT_EQ(readAll(dir.file("s.obj")), obj);
    // The full texts hold measured times that differ between runs, so only the count line is
    // compared.
    EXPECT_EQ(countLine(moved.out), countLine(plain.out));
    EXPECT_NE(moved.out.find("cur"), std::string::npos); // the -debug report
    EXPECT_EQ(moved.err, plain.err);
    std::filesystem::remove(dir.file("s.obj"));

    const RunResult quiet =
        runProgram(dir.path().string(), "facetforge", {"s.pov", "--quiet", "x", "-debug"});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, plain.err);
    EXPECT_EQ(readAll(dir.file("s.obj")), obj);
}

// The text with every number (digits and decimal points) replaced by '#',
// so that times compare.
std::string masked(const std::string& text)
{
    // Each number shrinks to one '#' whatever its length, so 9.8 and 10.25 compare equal. A point
    // is swallowed only right after a number: "1.25s" becomes "#s", but ".5" becomes ".#".
    std::string result;
    for (char c : text) {
        // The cast is needed because isdigit is undefined for negative char values.
        const bool number = std::isdigit(static_cast<unsigned char>(c)) ||
                            (c == '.' && !result.empty() && result.back() == '#');
        if (!number)
            result += c;
        else if (result.empty() || result.back() != '#')
            result += '#';
    }
    return result;
}

TEST(ProgramOptionsRun, ProgressNeverChangesStandardOutput)
{
    TempDir dir;
    dir.write("s.pov", scene);
    const RunResult plain = runProgram(dir.path().string(), "facetforge", {"s.pov"});
    const RunResult shown = runProgram(dir.path().string(), "facetforge", {"--progress", "s.pov"});
    ASSERT_EQ(plain.exitCode, 0);
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_EQ(masked(shown.out), masked(plain.out));
    // Masking hides the triangle count as well, so that line is compared again with its digits.
    EXPECT_EQ(countLine(shown.out), countLine(plain.out));
    // Whatever the line showed, it was erased: nothing but blanks and
    // returns is left on standard error.
    EXPECT_EQ(shown.err.find_first_not_of(" \r"), std::string::npos) << shown.err;
}

TEST(ProgramOptionsRun, QuietKeepsErrorsOnStandardError)
{
    TempDir dir;
    // The folder is empty, so the input cannot be found. Both error lines must appear in full,
    // since --quiet applies to standard output alone.
    const RunResult r = runProgram(dir.path().string(), "facetforge", {"--quiet", "missing.pov"});
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "*.pov file 'missing.pov' not found, is empty or cannot be opened.\n"
                     "file 'missing.pov' cannot be read.\n");
}

} // namespace
