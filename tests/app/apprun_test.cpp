/*
 * Runs the whole program in a temporary folder for each test and judges it from outside, by its
 * exit code, its two output streams and the .obj file it leaves. Small helpers take the printed
 * report apart, since times differ from run to run and only their form can be checked. The
 * geometry tests read the written file back and measure it. Other tests run the program twice and
 * compare the files byte for byte, or put a limit on memory and check how the run ends.
 */
#include <gtest/gtest.h>

#include <filesystem>


#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/runprogram.h"
#include "io/tempdir.h"
#include "support/objfile.h"

namespace {

// Runs the program with the given argv[0] and arguments in folder `cwd`.
RunResult run(const std::string& cwd, const std::string& argv0, const std::vector<std::string>& args)
{
    return runProgram(cwd, argv0, args);
}

// For tests where the program's own name does not matter; only the usage test varies it.
RunResult run(const std::string& cwd, const std::vector<std::string>& args)
{
    return run(cwd, "./build/facetforge", args);
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    size_t start = 0;
    while (start < text.size()) {
        const size_t nl = text.find('\n', start);
        // A last line without a newline is kept, while a final newline adds no empty entry:
        // "a\n\nb\n" gives "a", an empty line and "b".
        result.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    return result;
}

// "<number>s", the way the reports print seconds.
bool isSeconds(const std::string& text)
{
    if (text.size() < 2 || text.back() != 's')
        return false;
    const std::string number = text.substr(0, text.size() - 1);
    char* end = nullptr;
    std::strtod(number.c_str(), &end);
    // strtod stops at the first character it cannot use, so the text is a number only if it
    // stopped at the very end. "0.5s" passes, "0.5xs" does not.
    return end == number.c_str() + number.size();
}

// A line of the CSG time report: the label, then seconds.
bool isTimeLine(const std::string& line, const std::string& label)
{
    // The label is compared with its padding and colon, so a change in the report's column layout
    // fails here as well.
    return line.rfind(label, 0) == 0 && isSeconds(line.substr(label.size()));
}

// "read elapsed time : <s>s (<ms>ms)"
bool isElapsedLine(const std::string& line)
{
    const std::string label = "read elapsed time : ";
    const size_t open = line.find(" (");
    if (line.rfind(label, 0) != 0 || open == std::string::npos || line.size() < 4 ||
        line.substr(line.size() - 3) != "ms)")
        return false;
    // Takes what stands between " (" and "ms)". In "read elapsed time : 0.012s (12ms)" open is 26
    // and the size 33, so two characters from 28 on are taken: "12".
    const std::string ms = line.substr(open + 2, line.size() - 3 - open - 2);
    return isSeconds(line.substr(label.size(), open - label.size())) && !ms.empty() &&
           ms.find_first_not_of("0123456789") == std::string::npos;
}

// The cur column of a class's line in the object count report, or -1.
int currentCount(const std::string& out, const std::string& name)
{
    for (const std::string& line : lines(out)) {
        char found[64] = {0};
        int cur = 0, max = 0, alo = 0, des = 0;
        // A line counts only if all five fields convert, which passes over the rest of the output.
        // The width 63 leaves room in the buffer for the closing null.
        if (std::sscanf(line.c_str(), " %63s : cur %d max %d alo %d des %d", found, &cur, &max, &alo, &des) == 5 &&
            name == found)
            return cur;
    }
    // No real count is expected to be -1, so a test that wants 0 also fails when the class has no
    // line in the report.
    return -1;
}

bool endsWith(const std::string& text, const std::string& tail)
{
    // The size is compared first, since the subtraction would wrap for a text shorter than the
    // tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(Facetforge, UsageMessage)
{
    TempDir dir;
    // The name in the message comes from argv[0] without its folder, with either kind of slash,
    // and without what follows the dot: "/usr/local/bin/ff.v2" gives "ff". For ".hidden" nothing
    // is left before the dot, hence the two blanks in the expected text.
    struct Case {
        std::string argv0;
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {"./build/facetforge", {}, "usage: facetforge <infile>\n"},
        {"./build/facetforge", {""}, "usage: facetforge <infile>\n"},
        {"./build/facetforge", {"", "scene.pov"}, "usage: facetforge <infile>\n"},
        {"C:\\tools\\facetforge.exe", {}, "usage: facetforge <infile>\n"},
        {"/usr/local/bin/ff.v2", {}, "usage: ff <infile>\n"},
        {".hidden", {}, "usage:  <infile>\n"},
    };
    for (const Case& c : cases) {
        const RunResult r = run(dir.path().string(), c.argv0, c.args);
        EXPECT_EQ(r.exitCode, 255) << c.argv0;
        EXPECT_EQ(r.err, c.err) << c.argv0;
        EXPECT_EQ(r.out, "") << c.argv0;
    }
}

// Pins the report line by line for a scene with a known answer: a unit cube has six sides of two
// triangles each, so 12 triangles and a volume of 1.
TEST(Facetforge, ASuccessfulRunReportsInOrder)
{
    TempDir dir;
    dir.write("cube.pov", "box { <0,0,0>, <1,1,1> }\n");
    const RunResult r = run(dir.path().string(), {"cube.pov"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> got = lines(r.out);
    // Must be an ASSERT: the fixed indices below, up to 16, would read past the end of a shorter
    // report.
    ASSERT_EQ(got.size(), 17u) << r.out;
    EXPECT_EQ(got[0], "reading file cube.pov");
    EXPECT_EQ(got[1], "");
    EXPECT_EQ(got[2], "CSG Time(s)");
    // These six stand at got[3] to got[8], in this order.
    const char* labels[] = {"  meshing time        : ", "  construction time   : ", "  reconstruction time : ",
                            "  inversion time      : ", "  transform time      : ", "  merge time          : "};
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(isTimeLine(got[3 + i], labels[i])) << got[3 + i];
    // Stricter than the pattern check above: this time must be exactly zero, printed without
    // decimals.
    EXPECT_EQ(got[5], "  reconstruction time : 0s");
    EXPECT_EQ(got[9], "  --------------------- ");
    EXPECT_TRUE(isTimeLine(got[10], "  total               : ")) << got[10];
    EXPECT_EQ(got[11], "");
    EXPECT_TRUE(isElapsedLine(got[12])) << got[12];
    EXPECT_EQ(got[13], "");
    EXPECT_EQ(got[14], "final triangle count 12");
    EXPECT_EQ(got[15], "");
    // The output ends in "\n\r\n". Splitting at newlines leaves the carriage return as a line of
    // its own.
    EXPECT_EQ(got[16], "\r");
    EXPECT_TRUE(endsWith(r.out, "\n\r\n"));

    // The run was given no output name, so the file is expected beside the scene, with .obj in
    // place of .pov.
    const geometrycheck::ObjFile obj = geometrycheck::readObj(dir.file("cube.obj"));
    ASSERT_TRUE(obj.readable);
    EXPECT_NEAR(geometrycheck::volume(obj.faces), 1.0, 1e-6);
}

TEST(Facetforge, TheDebugReportNeedsTheThirdArgument)
{
    TempDir dir;
    dir.write("s.pov", "difference { box { <0,0,0>, <2,2,2> } sphere { <1,1,1>, 0.5 } }\n");
    // The scene file is the first argument and "x" only fills the second place. The upper case
    // shows that the switch is matched regardless of case.
    const RunResult withReport = run(dir.path().string(), {"s.pov", "x", "-DEBUG"});
    EXPECT_EQ(withReport.exitCode, 0);
    // A current count of 0 means that no object of the class is still alive when the report is
    // printed, so a leaked holder shows up here.
    for (const char* name : {"FaceImpl", "SpacePartition"})
        EXPECT_EQ(currentCount(withReport.out, name), 0) << name << "\n" << withReport.out;
    // the report's lines, an empty line, the count
    const std::vector<std::string> got = lines(withReport.out);
    ASSERT_GE(got.size(), 5u);
    // Counted from the end, because the length of the object report is not fixed here. The last
    // five lines are the report's last line, an empty one, the triangle count, an empty one and
    // the carriage return.
    EXPECT_EQ(got[got.size() - 4], "");
    EXPECT_EQ(got[got.size() - 3].rfind("final triangle count ", 0), 0u);
    EXPECT_NE(got[got.size() - 5].find(" des "), std::string::npos) << withReport.out;

    // Each of these misses one condition: the switch stands second, is absent, or lacks its dash.
    // The run must then succeed and print the elapsed time directly before the triangle count.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"s.pov", "-debug"}, std::vector<std::string>{"s.pov"},
          std::vector<std::string>{"s.pov", "x", "debug"}}) {
        const RunResult plain = run(dir.path().string(), args);
        EXPECT_EQ(plain.exitCode, 0);
        EXPECT_EQ(plain.out.find(" : cur "), std::string::npos) << plain.out;
        EXPECT_NE(plain.out.find("ms)\n\nfinal triangle count"), std::string::npos) << plain.out;
    }
}

TEST(Facetforge, FailuresAndTheirMessages)
{
    TempDir dir;
    // The content is a valid box, so it is the file's name that gets it refused.
    dir.write("scene.txt", "box { <0,0,0>, <1,1,1> }");
    dir.write("empty.pov", "");
    // Both ends of the cylinder are the same point, which makes its length zero.
    dir.write("bad.pov", "cylinder { <1,1,1>, <1,1,1>, 1 }");
    dir.write("sym.pov", "symmetric_difference { box { <0,0,0>, <2,2,2> } box { <1,1,1>, <3,3,3> } }");
    // A folder that already has the output's name makes opening the output fail, although the
    // scene itself is good.
    std::filesystem::create_directory(dir.file("taken.obj"));
    dir.write("taken.pov", "box { <0,0,0>, <1,1,1> }");
    // The expected texts are complete. Each ends with the general "cannot be read" line, and
    // whatever more is known about the cause comes before it.
    struct Case {
        std::string file;
        std::string err;
    } cases[] = {
        {"scene.txt", "file 'scene.txt' cannot be read.\n"},
        {"missing.pov", "*.pov file 'missing.pov' not found, is empty or cannot be opened.\n"
                        "file 'missing.pov' cannot be read.\n"},
        {"empty.pov", "*.pov file 'empty.pov' not found, is empty or cannot be opened.\n"
                      "file 'empty.pov' cannot be read.\n"},
        {"bad.pov", "exception occurred reading pov file : cannot create cylinder; length is zero.\n"
                    "invalid or unreadable pov file 'bad.pov' (unable to parse).\n"
                    "file 'bad.pov' cannot be read.\n"},
        {"sym.pov", "file read error (sym.pov) : CSG read error:\nCsgUtil::merge() : unsupported operation\n"
                    "file 'sym.pov' cannot be read.\n"},
        {"taken.pov", "file read error (taken.pov) : CSG read error:\nunable to open output file\n"
                      "file 'taken.pov' cannot be read.\n"},
    };
    for (const Case& c : cases) {
        const RunResult r = run(dir.path().string(), {c.file});
        EXPECT_EQ(r.exitCode, 255) << c.file;
        EXPECT_EQ(r.err, c.err) << c.file;
        EXPECT_EQ(r.out.rfind("reading file " + c.file + "\n", 0), 0u) << r.out;
        // A failed run still closes its output with a carriage return and a newline, as a
        // successful one does, but prints neither the count nor the elapsed time.
        EXPECT_EQ(r.out.substr(r.out.size() - 2), "\r\n") << c.file;
        EXPECT_EQ(r.out.find("final triangle count"), std::string::npos) << c.file;
        EXPECT_EQ(r.out.find("read elapsed time"), std::string::npos) << c.file;
    }
    // the assertion of the unsupported merge is reported on standard output
    const RunResult sym = run(dir.path().string(), {"sym.pov"});
    EXPECT_NE(sym.out.find("ASSERTION FAILURE"), std::string::npos) << sym.out;
}

TEST(Facetforge, ASceneWithoutGeometryCountsZeroTriangles)
{
    TempDir dir;
    // A comment, a camera and a torus: the scene is accepted, yet none of them adds a triangle.
    dir.write("none.pov", "// nothing solid\ncamera { location <0,0,-5> look_at <0,0,0> }\ntorus { 2, 0.5 }\n");
    const RunResult r = run(dir.path().string(), {"none.pov"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("\nfinal triangle count 0\n\n\r\n"), std::string::npos) << r.out;
    // Having no geometry is not an error, so an output file is still written.
    EXPECT_TRUE(std::filesystem::exists(dir.file("none.obj")));
}

// A scale with one negative factor mirrors a solid, which reverses the order in which its corners
// run around each face. The test checks that the written faces run the right way round for their
// normals again.
TEST(Facetforge, MirroredFacesWindWithTheirNormals)
{
    TempDir dir;
    // Each solid is mirrored along a different axis, x, y and z in turn, and the wedge is also
    // rotated afterwards.
    dir.write("m.pov",
              "union {\n"
              "  box { <1,0,0>, <2,1,1> scale <-1,1,1> }\n"
              "  cylinder { <3,0,0>, <3,2,0>, 0.5 12 scale <1,-1,1> }\n"
              "  wedge { <0,0,3>, <2,1,4> scale <1,1,-1> rotate <0,30,0> }\n"
              "}\n");
    const RunResult r = run(dir.path().string(), {"m.pov"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const geometrycheck::ObjFile obj = geometrycheck::readObj(dir.file("m.obj"));
    ASSERT_TRUE(obj.readable);
    ASSERT_FALSE(obj.faces.empty());
    int against = 0;
    for (size_t i = 0; i < obj.faces.size(); ++i) {
        // The direction that follows from the order of the corners, to be compared with the normal
        // stored in the file.
        const geometrycheck::P3 winding = geometrycheck::newell(obj.faces[i]);
        const int n = obj.corners[i].at(0).normal;
        // Checked before the cast below, which would turn a negative index into a huge one.
        ASSERT_GE(n, 0);
        // Zero counts as against too, so a face without area or with a normal lying in its plane
        // also fails.
        if (geometrycheck::dot(winding, obj.normals.at(static_cast<size_t>(n))) <= 0)
            ++against;
    }
    EXPECT_EQ(against, 0) << "of " << obj.faces.size() << " faces";
    // The sum over the whole file is signed, so it would come out negative if the faces and their
    // normals were all turned inward together.
    EXPECT_GT(geometrycheck::volume(obj.faces), 0.0);
}

TEST(Facetforge, ALimitOnAddressSpaceShrinksThePoolInsteadOfEndingTheRun)
{
    // Each pool thread reserves a deep stack; under ulimit -v a thread the
    // pool could not start used to abort the process. A sphere this fine is
    // built on the pool's threads.
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#else
    TempDir dir;
    dir.write("s.pov", "sphere { <0,0,0>, 1 96 }\n");
    // The run without a limit gives the reference. The two runs write to different names so that
    // both files are there to compare.
    const RunResult free = runProgram(dir.path().string(), "facetforge", {"s.pov", "-o", "free.obj"});
    ASSERT_EQ(free.exitCode, 0) << free.err;
    // The limit is 600 MiB (600 shifted left by 20 bits). One full pool stack of 512 MiB would
    // take most of that, so the run can only pass with smaller stacks.
    const RunResult limited =
        runProgram(dir.path().string(), "facetforge", {"s.pov", "-o", "limited.obj"}, nullptr, std::size_t(600) << 20);
    ASSERT_EQ(limited.exitCode, 0) << limited.err;
    // The limit may change how the work is spread over threads, but not one byte of the result.
    EXPECT_EQ(readAll(dir.file("limited.obj")), readAll(dir.file("free.obj")));
#endif
}

// The rebuild of a long union goes deep; its stacks are reserved as deep as
// it goes, not as deep as its list is long. Reserved by the list, the sides
// built at once took over a gigabyte of address space for a run of 200 MiB,
// and under ulimit -v the run failed for want of memory it never used.
TEST(Facetforge, ADeepRebuildUnderALimitOnAddressSpaceReservesOnlyTheStackItUses)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#else
    TempDir dir;
    // The 120 spheres of radius 0.5 stand 0.1 apart, so each overlaps its neighbours and the union
    // is long and connected. It reaches from x = -0.5 to 12.4, within the box's -1 to 13.
    dir.write("beads.pov", "difference {\n"
                           "  box { <-1,-1,-0.05>, <13,1,1> }\n"
                           "  union { #for (I, 0, 119) sphere { <0.1*I,0,0>, 0.5 } #end }\n"
                           "}\n");
    // The list ends with "-o", so the name that with() appends becomes the output file. It works
    // on a copy, which leaves the list fit for the second run.
    const std::vector<std::string> args = {"--povray", "beads.pov", "--threads", "4", "-o"};
    auto with = [&](const char* out) {
        std::vector<std::string> a = args;
        a.push_back(out);
        return a;
    };
    const RunResult free = runProgram(dir.path().string(), "facetforge", with("free.obj"));
    ASSERT_EQ(free.exitCode, 0) << free.err;
    // 800 MiB for four threads. The number of threads is fixed so that the demand for stacks does
    // not depend on the machine's cores.
    const RunResult limited =
        runProgram(dir.path().string(), "facetforge", with("limited.obj"), nullptr, std::size_t(800) << 20);
    ASSERT_EQ(limited.exitCode, 0) << limited.err;
    EXPECT_EQ(readAll(dir.file("limited.obj")), readAll(dir.file("free.obj")));
#endif
}

// Running out of memory is said in words, in either front end, and leaves
// no file behind.
TEST(Facetforge, RunningOutOfMemorySaysSo)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#else
    TempDir dir;
    // Ten million vectors in an array, and three fine spheres on one thread.
    dir.write("array.pov", "#declare A = array[10000000];\n#declare I = 0;\n"
                           "#while (I < 10000000) #declare A[I] = <I,I,I>; #declare I = I + 1; #end\n"
                           "sphere { 0, 1 }\n");
    dir.write("spheres.pov", "union { sphere { <0,0,0>, 1 400 } sphere { <0.5,0,0>, 1 400 } }\n");
    // One case for each front end. They word the error differently, so only the part given here is
    // looked for in the error output.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--povray", "array.pov", "-o", "array.obj"}, "error: array.pov: out of memory\n"},
        {{"spheres.pov", "-o", "spheres.obj", "--threads", "1"}, "CSG read error:\nout of memory\n"},
    };
    for (const auto& c : cases) {
        const RunResult r = runProgram(dir.path().string(), "facetforge", c.args, nullptr, std::size_t(400) << 20);
        EXPECT_EQ(r.exitCode, 255) << c.args[0];
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The name of the C++ exception must not reach the user.
        EXPECT_EQ(r.err.find("bad_alloc"), std::string::npos) << r.err;
        // The output's name is the fourth argument after "--povray" and the third otherwise:
        // "array.obj" at index 3, "spheres.obj" at index 2.
        EXPECT_FALSE(std::filesystem::exists(dir.file(c.args[c.args[0] == "--povray" ? 3 : 2]))) << c.args[0];
    }
#endif
}

// A run that outgrows --memory-limit stops with the message that names the
// limit, in either front end, and leaves no file; one within it converts.
TEST(Facetforge, AMemoryLimitEndsARunThatOutgrowsIt)
{
    TempDir dir;
    dir.write("array.pov", "#declare A = array[10000000];\n#declare I = 0;\n"
                           "#while (I < 10000000) #declare A[I] = <I,I,I>; #declare I = I + 1; #end\n"
                           "sphere { 0, 1 }\n");
    // Their merge needs gigabytes.
    dir.write("spheres.pov", "union { sphere { <0,0,0>, 1 160 } sphere { <0.5,0,0>, 1 160 } }\n");
    dir.write("cube.pov", "box { <0,0,0>, <1,1,1> }\n");
    const char* stopped = "out of memory: the run passed its limit of 150 MiB (--memory-limit sets it)\n";
    // The spheres run both with the default threads and with one, so the limit has to hold on
    // either path. Each case writes to its own name, so the check for a left-over file cannot see
    // another case's output.
    const struct {
        std::vector<std::string> args;
        std::string message; // empty: the run succeeds
    } cases[] = {
        {{"--povray", "array.pov", "-o", "array.obj"}, std::string("error: array.pov: ") + stopped},
        {{"spheres.pov", "-o", "spheres.obj"}, std::string("CSG read error:\n") + stopped},
        {{"spheres.pov", "-o", "spheres1.obj", "--threads", "1"}, std::string("CSG read error:\n") + stopped},
        {{"cube.pov", "-o", "cube.obj"}, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // Added at the end, after the output name, so the index used for that name below stays
        // right.
        args.insert(args.end(), {"--memory-limit", "150M"});
        const RunResult r = runProgram(dir.path().string(), "facetforge", args);
        const std::string& output = c.args[c.args[0] == "--povray" ? 3 : 2];
        // The small cube shows that the limit itself does not stop a run that stays within it.
        if (c.message.empty()) {
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_TRUE(std::filesystem::exists(dir.file(output)));
            continue;
        }
        EXPECT_EQ(r.exitCode, 255) << output;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file(output))) << output;
    }
}

TEST(Facetforge, TheSameSceneGivesTheSameFile)
{
    TempDir dir;
    dir.write("d.pov", "difference { box { <-1,-1,-1>, <1,1,1> } sphere { <0,0,0>, 1.2 } cylinder { <0,-2,0>, <0,2,0>, 0.3 } }\n");
    ASSERT_EQ(run(dir.path().string(), {"d.pov"}).exitCode, 0);
    // Read before the second run, which writes to the same name.
    const std::string first = readAll(dir.file("d.obj"));
    ASSERT_EQ(run(dir.path().string(), {"d.pov"}).exitCode, 0);
    EXPECT_EQ(readAll(dir.file("d.obj")), first);
    // Two empty results would also be equal, so the comparison alone would prove nothing.
    EXPECT_FALSE(first.empty());
}

} // namespace
