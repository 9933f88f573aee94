/*
 * Checks the text that the OBJ writer produces, mostly by building small face lists, pooling them
 * with buildIndexedMesh and comparing the output with literal text. Two helpers carry most of the
 * tests: one formats a single group into a string, the other writes a real file, usually inside a
 * scratch folder made for the test. The file tests also cover replacing old content and failing to
 * open or write, one of them under a process-wide file size limit that is lifted again before
 * anything is checked. The last tests compare number formatting with printf and multi-threaded
 * text with single-threaded text.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <stdexcept>

#include <sys/resource.h>

#include "mesh/meshbuilder.h"
#include "face/primitivefaces.h"
#include "output/objwriter.h"
#include "util/parallelwork.h"
#include "outputtestutil.h"
#include "support/errormessage.h"

using namespace outtest;

namespace {

// The flags are, in order, positions, normals, texcoords, smoothing and reverse. The table's OBJ
// entry is expected to write the same text as this set, so the two have to change together.
const ObjWriteOptions PIPELINE{true, true, true, false, false};

// The group number is fixed at 1, so smoothing shows up as "s 1". No caller passes a name, and the
// texts they expect have no "g" line.
std::string writeList(const FaceList& faces, const ObjWriteOptions& options, const std::string& name = "")
{
    std::ostringstream out;
    writeObjGroup(out, buildIndexedMesh(faces), name, options, 1);
    return out.str();
}

void writeFile(const std::string& path, const ObjWriteOptions& options, const FaceList& faces)
{
    writeObjFile(path, options, buildIndexedMesh(faces));
}

class ObjFileTest : public ScratchDir {};

} // namespace

// Pins the whole layout of a one-face file. The corners have four positions but share one normal
// and, as unitSquare leaves u and v at 0, one texture coordinate. Each corner reads
// position/texcoord/normal, so the last one is 4/1/1.
TEST_F(ObjFileTest, UnitSquareIsWrittenExactly)
{
    const std::string path = file("square.obj");
    writeFile(path, PIPELINE, list({unitSquare()}));
    EXPECT_EQ(readFile(path),
              "g object\n"
              "\n"
              "s off\n"
              "\n"
              "v  0.000000 0.000000 0.000000\n"
              "v  1.000000 0.000000 0.000000\n"
              "v  1.000000 1.000000 0.000000\n"
              "v  0.000000 1.000000 0.000000\n"
              "vn 0.000000 0.000000 1.000000\n"
              "vt 0.000000 0.000000 \n"
              "\n"
              "f 1/1/1 2/1/1 3/1/1 4/1/1\n"
              "# 1 faces\n"
              "\n");
}

// FaceList::make() is a list without faces, FaceList() a handle without a list, and both must give
// the same file. The header and the count remain; one blank line ends the header and the next one
// ends the empty pools.
TEST_F(ObjFileTest, EmptyOrAbsentListWritesAnEmptyGroup)
{
    const std::string expected = "g object\n\ns off\n\n\n# 0 faces\n\n";
    writeFile(file("empty.obj"), PIPELINE, FaceList::make());
    EXPECT_EQ(readFile(file("empty.obj")), expected);
    writeFile(file("null.obj"), PIPELINE, FaceList());
    EXPECT_EQ(readFile(file("null.obj")), expected);
}

TEST_F(ObjFileTest, ReplacesExistingContent)
{
    const std::string path = file("old.obj");
    {
        // The inner scope closes this stream, which flushes the 5000 characters before the writer
        // opens the same path. The new text is far shorter, so a writer that did not truncate
        // would leave a tail of x.
        std::ofstream old(path);
        old << std::string(5000, 'x');
    }
    writeFile(path, PIPELINE, FaceList());
    EXPECT_EQ(readFile(path), "g object\n\ns off\n\n\n# 0 faces\n\n");
}

TEST_F(ObjFileTest, UncreatableFileRaisesAndWritesNothing)
{
    const std::string missingFolder = file("no/such/folder/out.obj");
    EXPECT_EQ(errorMessage([&] { writeFile(missingFolder, PIPELINE, list({unitSquare()})); }),
              "unable to open output file");
    EXPECT_FALSE(std::filesystem::exists(missingFolder));

    // A folder where the file should be.
    std::filesystem::create_directory(file("taken.obj"));
    EXPECT_EQ(errorMessage([&] { writeFile(file("taken.obj"), PIPELINE, FaceList()); }),
              "unable to open output file");
    // Cleanup after a failed open must not delete what was already at the path.
    EXPECT_TRUE(std::filesystem::is_directory(file("taken.obj")));
}

TEST_F(ObjFileTest, FailedWriteRaisesAndRemovesTheIncompleteFile)
{
    // Limit the size of files this process may write, so that the writer runs
    // out of room part way; the limit signal is ignored so the write fails instead.
    FaceList faces = FaceList::make();
    // Each square has its own z, so no positions are shared: 200 faces give 800 position lines of
    // at least 30 bytes, about 24 kB against a limit of 1000 bytes.
    for (int i = 0; i < 200; ++i)
        faces.edit().add(unitSquare(static_cast<float>(i)));
    const std::string path = file("full.obj");

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The earlier handler is kept for the restore below. The signal is ignored before the limit
    // drops, so that no write can meet the limit while the default action, ending the process, is
    // in force.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, and a process may raise its soft limit
    // again up to that value.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The message is stored and checked only after both restores, because the limit applies to the
    // whole process and would also hit a test report written to a file.
    const std::string message = errorMessage([&] { writeFile(path, PIPELINE, faces); });
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(message, "unable to write output file");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ObjWriter, FullDeviceRaisesAndIsLeftAlone)
{
    // This device opens normally and then fails each write for lack of space, so the test reaches
    // the write error and not the open error.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(errorMessage([] { writeFile("/dev/full", PIPELINE, list({unitSquare()})); }),
              "unable to write output file");
    // A regular file is removed after a failed write, but a device node has to stay.
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

TEST(ObjWriter, OptionsSelectLinesAndCornerText)
{
    // Three positions, three texture coordinates and one normal, so the corner text shows which
    // pool an index refers to: the third corner is 3/3/1.
    const FaceList tri = list({face({{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}})});
    const std::string V = "v  0.000000 0.000000 0.000000\n"
                          "v  1.000000 0.000000 0.000000\n"
                          "v  0.000000 1.000000 0.000000\n";
    const std::string N = "vn 0.000000 0.000000 1.000000\n";
    const std::string T = "vt 0.000000 0.000000 \n"
                          "vt 1.000000 0.000000 \n"
                          "vt 0.000000 1.000000 \n";
    const std::string END = "# 1 faces\n\n";
    struct Case {
        ObjWriteOptions options;
        std::string expected;
    };
    // A position alone keeps its slash ("1/"), a position with a normal leaves the middle empty
    // ("1//1"), and without any pool a corner is just "/". Smoothing puts the group number in
    // place of "off", but together with normals the "s" line and its blank line drop out. Reverse
    // changes only the "f" line: the pools keep their order and the corners run 3, 2, 1.
    const Case cases[] = {
        {{true, false, false, false, false}, "s off\n\n" + V + "\nf 1/ 2/ 3/\n" + END},
        {{true, true, false, false, false}, "s off\n\n" + V + N + "\nf 1//1 2//1 3//1\n" + END},
        {{true, false, true, false, false}, "s off\n\n" + V + T + "\nf 1/1 2/2 3/3\n" + END},
        {{true, true, true, false, false}, "s off\n\n" + V + N + T + "\nf 1/1/1 2/2/1 3/3/1\n" + END},
        {{true, false, false, true, false}, "s 1\n\n" + V + "\nf 1/ 2/ 3/\n" + END},
        {{true, true, false, true, false}, V + N + "\nf 1//1 2//1 3//1\n" + END},
        {{true, true, true, false, true}, "s off\n\n" + V + N + T + "\nf 3/3/1 2/2/1 1/1/1\n" + END},
        {{false, false, false, false, false}, "s off\n\n\nf / / /\n" + END},
    };
    for (const Case& c : cases) {
        const ObjWriteOptions& o = c.options;
        SCOPED_TRACE(testing::Message() << "positions " << o.positions << " normals " << o.normals
                                        << " texcoords " << o.texcoords << " smoothing "
                                        << o.smoothing << " reverse " << o.reverse);
        EXPECT_EQ(writeList(tri, o), c.expected);
    }
}

TEST(ObjWriter, GroupsAreNumberedAndPoolIndicesCountPerGroup)
{
    // Both groups go into one stream. The last argument is the group number, which the "s" lines
    // show as 1 and then 2.
    std::ostringstream out;
    const ObjWriteOptions smoothPositions{true, false, false, true, false};
    writeObjGroup(out, buildIndexedMesh(list({face({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})})), "first", smoothPositions, 1);
    writeObjGroup(out, buildIndexedMesh(list({face({{5, 5, 5}, {6, 5, 5}, {5, 6, 5}})})), "second", smoothPositions, 2);
    EXPECT_EQ(out.str(),
              "g first\n\ns 1\n\n"
              "v  0.000000 0.000000 0.000000\nv  1.000000 0.000000 0.000000\nv  0.000000 1.000000 0.000000\n"
              "\nf 1/ 2/ 3/\n# 1 faces\n\n"
              "g second\n\ns 2\n\n"
              "v  5.000000 5.000000 5.000000\nv  6.000000 5.000000 5.000000\nv  5.000000 6.000000 5.000000\n"
              "\nf 1/ 2/ 3/\n# 1 faces\n\n");
}

TEST(ObjWriter, RepeatedConsecutivePositionsAreWrittenOnce)
{
    // The plane is given explicitly because the last row starts with two equal corners, and its
    // first three corners define no plane.
    const Plane up(0, 0, 1, 0);
    const ObjWriteOptions positionsOnly{true, false, false, false, false};
    struct Case {
        Face f;
        bool reverse;
        std::string line;
    };
    // Only neighbours merge, so a row with two repeated pairs still shrinks to 1 2 3. The third
    // row ends on its starting position, which does not repeat the corner just before it, and
    // therefore keeps a fourth corner.
    const Case cases[] = {
        {faceWithPlane({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}}, up), false, "f 1/ 2/ 3/"},
        {faceWithPlane({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}}, up), true, "f 3/ 2/ 1/"},
        {faceWithPlane({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}, up), false, "f 1/ 2/ 3/ 1/"},
        {faceWithPlane({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}}, up), false, "f 1/ 2/ 3/"},
    };
    for (const Case& c : cases) {
        ObjWriteOptions options = positionsOnly;
        options.reverse = c.reverse;
        const std::string text = writeList(list({c.f}), options);
        // The newline in the pattern ties the match to the start of a line, and at + 1 steps over
        // it. Without the assertion, npos + 1 would wrap to 0 and the first line of the text would
        // be compared instead.
        const auto at = text.find("\nf ");
        ASSERT_NE(at, std::string::npos) << text;
        EXPECT_EQ(text.substr(at + 1, text.find('\n', at + 1) - at - 1), c.line);
    }
}

// A sliver whose corners pool into two positions would be a two-cornered "f"
// line, which readers reject: it writes no line but is still counted.
TEST(ObjWriter, SliversThatPoolIntoFewerThanThreeCornersWriteNoLine)
{
    const Plane up(0, 0, 1, 0);
    // The last two corners differ by 2e-6 in y, near enough to share a pool entry, whereas the
    // pinched face below has exact repeats.
    const Face sliver = faceWithPlane({{0, 0, 0}, {1, 0, 0}, {1, 2e-6f, 0}}, up);
    const Face pinched = faceWithPlane({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}}, up);
    const std::string text = writeList(list({sliver, unitSquare(), pinched}), {true, false, false, false, false});
    // The sliver brings in positions 1 and 2, which the square shares, so the square still reads 1
    // 2 3 4. The count of 3 includes the two faces without a line.
    EXPECT_NE(text.find("\n\nf 1/ 2/ 3/ 4/\n# 3 faces\n\n"), std::string::npos) << text;
}

TEST(ObjWriter, FacesWithoutCornersWriteNoLineButAreCounted)
{
    // The cornerless face comes first but adds nothing to the pools, so the square's indices still
    // start at 1.
    const FaceList faces = list({Face::make(0), unitSquare()});
    const std::string text = writeList(faces, {true, false, false, false, false});
    EXPECT_NE(text.find("\n\nf 1/ 2/ 3/ 4/\n# 2 faces\n\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("f \n"), std::string::npos);
}

TEST(ObjWriter, CoordinatesUseFixedSixDecimals)
{
    struct Case {
        float value;
        const char* text;
    };
    // A minus sign survives rounding to zero: -3e-7f gives -0.000000. The float nearest to
    // 0.0000005 lies just below the half, so it rounds down.
    const Case cases[] = {
        {1.0f, "1.000000"},          {-0.5f, "-0.500000"},     {0.1f, "0.100000"},
        {123.456f, "123.456001"},    {1e10f, "10000000000.000000"}, {3e-7f, "0.000000"},
        {-3e-7f, "-0.000000"},       {-0.0f, "-0.000000"},     {0.0000005f, "0.000000"},
        {2.6e-6f, "0.000003"}, {2.4e-6f, "0.000002"},
    };
    const ObjWriteOptions positionsOnly{true, false, false, false, false};
    // The value becomes the x of a face with a single vertex. Such a face writes no "f" line, but
    // its position still enters the pool and gives the first "v" line.
    auto firstCoordinate = [&](float value) {
        std::vector<Vertex> one{Vertex(value, 0, 0)};
        const std::string text = writeList(list({Face::make(0, one)}), positionsOnly);
        const auto at = text.find("v  ") + 3;
        return text.substr(at, text.find(' ', at) - at);
    };
    for (const Case& c : cases)
        EXPECT_EQ(firstCoordinate(c.value), c.text);
    // Exactly what printf gives for values across the whole range, ties included.
    const float spread[] = {FLT_MAX, -FLT_MAX, FLT_MIN, 0.0000125f, 0.5000005f, 1234567.875f, 16777216.0f,
                            3.14159265f, -2.7182818f, 999999.9999f, 1e-3f, 7.6e-6f};
    for (float value : spread) {
        // The longest value is -FLT_MAX: a sign, 39 digits, the point, six decimals and the
        // terminator take 48 bytes.
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.6f", static_cast<double>(value));
        EXPECT_EQ(firstCoordinate(value), expected);
    }
}

// Meshes long enough to be formatted in blocks on several threads give the
// text of the single-threaded writer, byte for byte, with every option.
TEST(ObjWriter, LongMeshesWriteTheSameTextOnAnyNumberOfThreads)
{
    for (const int segments : {300, 512}) {
        FaceList faces = FaceList::make();
        sphereFaces(0, faces.edit(), 1.5, segments, segments / 2, true);
        const IndexedMesh mesh = buildIndexedMesh(faces);
        // Guards the premise of the test: a mesh that shrank below this size might no longer be
        // split into blocks.
        ASSERT_GT(mesh.polygonCount(), std::size_t(40000));
        for (const ObjWriteOptions options :
             {ObjWriteOptions{true, true, true, false, false}, ObjWriteOptions{true, false, false, true, true}}) {
            std::ostringstream one;
            {
                // The limit ends with this scope. If it lasted longer, the second write would also
                // run on one thread and the comparison would prove nothing.
                const ThreadLimit single(1);
                writeObjGroup(one, mesh, "object", options, 1);
            }
            std::ostringstream all;
            writeObjGroup(all, mesh, "object", options, 1);
            ASSERT_EQ(one.str().size(), all.str().size()) << segments;
            // Plain equality inside EXPECT_TRUE keeps a failure short, where EXPECT_EQ would print
            // both very long strings.
            EXPECT_TRUE(one.str() == all.str()) << segments;
            const std::string text = all.str();
            std::size_t faceLines = 0;
            for (std::size_t at = text.find("\nf "); at != std::string::npos; at = text.find("\nf ", at + 1))
                ++faceLines;
            // Equality here also means that no polygon of the sphere is left out for having too
            // few distinct corners.
            EXPECT_EQ(faceLines, mesh.polygonCount());
            EXPECT_NE(text.find("# " + std::to_string(mesh.polygonCount()) + " faces\n\n"), std::string::npos);
        }
    }
}
