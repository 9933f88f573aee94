// Taking the options out of a command line: where they may stand, what they
// set, what stays positional, and the errors for bad ones.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/programoptions.h"

namespace {

// Builds a command line the way main gets it: the program name goes in front as argv[0] and the
// rest follows in order. A refused command line comes back as the CommandLineError that
// parseProgramOptions throws, which the tests for bad options catch.
ProgramOptions parse(std::vector<std::string> args)
{
    args.insert(args.begin(), "facetforge");
    // The pointers are collected only after the insert above, since inserting can move the strings
    // and leave earlier pointers dangling. They stay valid for the call because args lives until
    // the function returns.
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    // Unlike main's argv, this array has no closing null pointer, so its end is known from the
    // count alone.
    return parseProgramOptions(static_cast<int>(argv.size()), argv.data());
}

using Args = std::vector<std::string>;

TEST(ProgramOptions, OptionsAreTakenOutWhereverTheyStand)
{
    const struct {
        Args args;
        Args positional; // without argv[0]
        // Empty when the command line names no output.
        std::string output;
    } cases[] = {
        {{"scene.pov"}, {"scene.pov"}, ""},
        {{"-o", "a.stl", "scene.pov"}, {"scene.pov"}, "a.stl"},
        {{"scene.pov", "-o", "a.stl"}, {"scene.pov"}, "a.stl"},
        {{"scene.pov", "x", "--output", "a.stl", "-debug"}, {"scene.pov", "x", "-debug"}, "a.stl"},
        {{"--output=a.ply", "scene.pov"}, {"scene.pov"}, "a.ply"},
        {{"-o=a.off", "scene.pov"}, {"scene.pov"}, "a.off"},
        // A value is taken as it is, even when it looks like an option.
        {{"scene.pov", "-o", "--odd.obj"}, {"scene.pov"}, "--odd.obj"},
        // A lone -- ends the options; later ones are positional, even "--".
        {{"-o", "a.stl", "--", "--quiet", "--", "-o"}, {"--quiet", "--", "-o"}, "a.stl"},
        // Single-dash arguments other than -o stay positional.
        {{"-x", "-debug", "-DEBUG"}, {"-x", "-debug", "-DEBUG"}, ""},
        {{"--quiet"}, {}, ""},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.args)
            joined += a + " ";
        SCOPED_TRACE(joined);
        const ProgramOptions p = parse(c.args);
        // The program name stays at the front of the positional arguments, so it is added here
        // rather than repeated in each case.
        Args expected = c.positional;
        expected.insert(expected.begin(), "facetforge");
        EXPECT_EQ(p.positional, expected);
        EXPECT_EQ(p.mesh.outputPath, c.output);
    }
}

TEST(ProgramOptions, EachOptionSetsItsField)
{
    // A command line without options shows the defaults. Some lie outside what an option can set:
    // --threads 0 is refused, yet 0 is the default, and a memory limit of -1 differs from the
    // accepted value 0.
    const MeshIoOptions plain = parse({"scene.pov"}).mesh;
    EXPECT_EQ(plain.frontEnd, FrontEnd::Subset);
    EXPECT_EQ(plain.progress, -1);
    EXPECT_EQ(plain.threads, 0);
    EXPECT_EQ(plain.segments, 16);
    EXPECT_EQ(plain.maxLoopIterations, 10000000);
    EXPECT_EQ(plain.memoryLimit, -1);
    EXPECT_FALSE(plain.quiet || plain.clean || plain.asciiStl);

    // "STL" must come out in lower case. The two include paths are given once with a space and
    // once with an equals sign, and in the order b, a, so that sorting them or keeping just the
    // last would show.
    const ProgramOptions p =
        parse({"--format", "STL", "--ascii", "--clean", "--quiet", "--preview", "p.png", "--threads", "3",
               "--povray", "--include-path", "b", "--include-path=a", "--segments", "48", "--max-iterations", "500", "scene.pov"});
    EXPECT_EQ(p.mesh.format, "stl");
    EXPECT_TRUE(p.mesh.asciiStl);
    EXPECT_TRUE(p.mesh.clean);
    EXPECT_TRUE(p.mesh.quiet);
    EXPECT_EQ(p.mesh.previewPath, "p.png");
    EXPECT_EQ(p.mesh.threads, 3);
    EXPECT_EQ(p.mesh.frontEnd, FrontEnd::PovRay);
    EXPECT_EQ(p.mesh.includePaths, (Args{"b", "a"}));
    EXPECT_EQ(p.mesh.segments, 48);
    EXPECT_EQ(p.mesh.maxLoopIterations, 500);
    EXPECT_FALSE(p.help || p.version);

    // Units count in 1024s, in either case.
    const struct {
        // For example, 512M is 512 * 2^20 = 536870912 bytes. The expected values are shifted as
        // long long because 8 * 2^30 does not fit a 32-bit int.
        const char* text;
        long long bytes;
    } sizes[] = {{"0", 0},          {"4096", 4096},      {"512M", 512LL << 20},
                 {"8g", 8LL << 30}, {"2GiB", 2LL << 30}, {"1T", 1LL << 40}};
    for (const auto& size : sizes)
        EXPECT_EQ(parse({"--memory-limit", size.text}).mesh.memoryLimit, size.bytes) << size.text;

    // Progress has three states: 1 for forced on, 0 for forced off, and -1, checked above, when
    // neither option is given. These command lines also show that parsing succeeds without an
    // input file.
    EXPECT_EQ(parse({"--progress"}).mesh.progress, 1);
    EXPECT_EQ(parse({"--no-progress"}).mesh.progress, 0);
    EXPECT_TRUE(parse({"x", "--help"}).help);
    EXPECT_TRUE(parse({"--version"}).version);
}

TEST(ProgramOptions, BadOptionsAreRefusedWithTheirName)
{
    // An option that takes a value consumes the next argument even if it starts with a dash, so
    // "--threads -3" must fail on the range and not as an unknown option. Option names are
    // case-sensitive, hence the refusal of --Quiet. For the repeated --threads only the option's
    // name is required in the message.
    const struct {
        Args args;
        std::string message; // a part of it
    } cases[] = {
        {{"scene.pov", "--bogus"}, "unknown option --bogus"},
        {{"--bogus=1", "scene.pov"}, "unknown option --bogus"},
        {{"--Quiet", "scene.pov"}, "unknown option --Quiet"},
        {{"scene.pov", "-o"}, "option -o needs a value"},
        {{"scene.pov", "--preview"}, "option --preview needs a value"},
        {{"--quiet=yes", "scene.pov"}, "option --quiet takes no value"},
        {{"--threads", "-3", "scene.pov"}, "--threads: Value -3 not in range 1 to 1024"},
        {{"--threads", "0", "scene.pov"}, "--threads: Value 0 not in range"},
        {{"--threads", "two", "scene.pov"}, "--threads: 'two' is not a whole number"},
        {{"--segments=2.5", "scene.pov"}, "--segments: '2.5' is not a whole number"},
        {{"--threads", "2", "--threads", "3", "scene.pov"}, "--threads"},
        {{"--segments", "0", "scene.pov"}, "--segments: Value 0 not in range 3 to 4096"},
        {{"--segments=5000", "scene.pov"}, "--segments: Value 5000 not in range"},
        {{"--max-iterations", "0", "scene.pov"}, "--max-iterations: Value 0 not in range"},
        {{"--max-iterations=1.5", "scene.pov"}, "--max-iterations: '1.5' is not a whole number"},
        {{"--memory-limit", "-1", "scene.pov"}, "--memory-limit: Value -1 not in range"},
        {{"--memory-limit=lots", "scene.pov"}, "--memory-limit"},
        {{"--memory-limit", "8Q", "scene.pov"}, "--memory-limit: q unit not recognized"},
        {{"--format", "dxf", "scene.pov"}, "--format: dxf not in {obj,stl,ply,off,3mf}"},
        {{"--progress", "--no-progress", "scene.pov"}, "--progress and --no-progress exclude each other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // ADD_FAILURE is reached only when parse returns normally. It does not stop the test, so
        // the remaining cases still run.
        try {
            parse(c.args);
            ADD_FAILURE() << "accepted";
        } catch (const CommandLineError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // The message has to stay on a single line.
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << e.what();
        }
    }
}

TEST(ProgramOptions, HelpShowsEveryOptionOnOneLine)
{
    const std::string help = optionsHelp("facetforge");
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(help.rfind("usage: facetforge [options] <infile>", 0), 0u);
    for (const char* name : {"--help", "--version", "-o,--output FILE", "--format NAME", "--ascii", "--clean",
                             "--quiet", "--progress", "--no-progress", "--preview FILE.png", "--threads N",
                             "--povray", "--include-path DIR", "--segments N", "--memory-limit SIZE"}) {
        SCOPED_TRACE(name);
        // The name must open a line after two spaces and be followed by a space, so a mention
        // inside another option's description does not count.
        const std::size_t at = help.find(std::string("\n  ") + name + " ");
        // This has to stop the test: with at equal to npos, at + 1 would wrap to 0 and the length
        // below would mean nothing.
        ASSERT_NE(at, std::string::npos);
        // The description follows on the same line.
        const std::size_t end = help.find('\n', at + 1);
        // The distance counts the newline at the front, two spaces and the name, so more than size
        // + 12 leaves at least 10 characters for the gap and the description. For --quiet, 7
        // characters long, the distance must be at least 20.
        EXPECT_GT(end - at, std::string(name).size() + 12);
    }
    EXPECT_EQ(versionText(), "facetforge " FACETFORGE_VERSION);
}

} // namespace
