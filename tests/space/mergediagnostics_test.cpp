// What the merge's debug switches add: notes, consistency checks and the log
// files in "logs" of the working directory.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "io/tempdir.h"
#include "space/ascparse.h"
#include "spacetestutil.h"

using namespace spacetest;
using namespace SpaceTree;
namespace fs = std::filesystem;

namespace {

// Each test runs in a fresh temporary folder as working directory, with a
// log of its own from merge and step 0 and the once-per-run warnings already
// given; the folder and the switches are restored afterwards.
class MergeDiagnosticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedCwd_ = fs::current_path();
        fs::current_path(dir_.path());
        restartLog(0, 0);
    }
    void TearDown() override { fs::current_path(savedCwd_); }

    // A new log whose next merge and step numbers follow the given ones.
    void restartLog(int merges, int splits)
    {
        log_ = std::make_unique<MergeLog>(merges, splits);
        log_->silenceWarnings();
    }
    MergeLog& log() { return *log_; }

    // Names of the entries of a folder of the working directory ("." for itself).
    static std::set<std::string> entries(const std::string& folder)
    {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.insert(e.path().filename().string());
        return names;
    }

    // The merge with standard output captured.
    SpaceNodePtr mergeQuietly(const SpaceNodePtr& a, const SpaceNodePtr& b, int op, std::string& out)
    {
        return quietly([&] { return merge(a, b, op, log()); }, out);
    }

    // The single top-level merge of a run, its output captured.
    static SpaceNodePtr runQuietly(MergeRun& run, std::string& out)
    {
        return quietly([&] { return mergeTopLevel(run); }, out);
    }

    template <class Merge>
    static SpaceNodePtr quietly(const Merge& merging, std::string& out)
    {
        ::testing::internal::CaptureStdout();
        SpaceNodePtr r;
        try {
            r = merging();
        } catch (...) {
            out = ::testing::internal::GetCapturedStdout();
            throw;
        }
        out = ::testing::internal::GetCapturedStdout();
        return r;
    }

    SwitchGuard switches_;
    TempDir dir_;

private:
    std::unique_ptr<MergeLog> log_;
    fs::path savedCwd_;
};

std::string xmlOf(const SpaceNodePtr& node)
{
    std::ostringstream out;
    node->writeXml(out, 0, true);
    return out.str();
}

// The plane x = at with one square face facing +x, and the given children:
// an inconsistent node when the negative child is outside or the positive
// one inside.
SpaceNodePtr planeNode(float at, const SpaceNodePtr& negative, const SpaceNodePtr& positive)
{
    FaceList faces = FaceList::make();
    faces.edit().add(Face::make(0, std::vector<Vertex>{Vertex(Vec3(at, -1, -1)), Vertex(Vec3(at, 1, -1)),
                                                       Vertex(Vec3(at, 1, 1)), Vertex(Vec3(at, -1, 1))}));
    const Plane plane = faces->plane();
    return SpaceNodePtr(new SpacePartition(Partition(plane, faces), negative, positive));
}

// Total area of the triangles of an ASC object.
double area(const outtest::AscObject& object)
{
    double sum = 0.0;
    for (const auto& f : object.faces) {
        const auto& a = object.vertices[f[0]];
        const auto& b = object.vertices[f[1]];
        const auto& c = object.vertices[f[2]];
        const Vec3d u(b.x - a.x, b.y - a.y, b.z - a.z), v(c.x - a.x, c.y - a.y, c.z - a.z);
        sum += 0.5 * length(cross(u, v));
    }
    return sum;
}

outtest::ParsedAsc parseLog(const std::string& name)
{
    return outtest::parseAsc(readAll("logs/" + name));
}

std::vector<std::string> objectNames(const outtest::ParsedAsc& asc)
{
    std::vector<std::string> names;
    for (const auto& o : asc.objects)
        names.push_back(o.name);
    return names;
}

} // namespace

TEST_F(MergeDiagnosticsTest, DefaultSwitchesWriteAndPrintNothing)
{
    fs::create_directory("logs");
    const SpaceNodePtr a = boxTree({0, 0, 0}, {2, 2, 2});
    const SpaceNodePtr b = boxTree({1, 1, 1}, {3, 3, 3});
    std::string out;
    for (int op : {MERGE_UNION, MERGE_INTERSECTION, MERGE_DIFFERENCE})
        mergeQuietly(a, b, op, out);
    mergeQuietly(inLeaf(), b, MERGE_UNION, out);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(entries("logs").empty());
    EXPECT_EQ(entries("."), std::set<std::string>{"logs"});
}

// A difference of two overlapping boxes: a is a chain of six planes, so the
// merge has six steps (p0001 at the root to p0006 at the innermost plane).
// b reaches across the three planes of a's far sides (p0002, p0004,
// p0006), so only there is b cut into two partitions and are a's faces
// clipped; in every step the positive result is the outside leaf. A step
// counts the leaves its recursion reached and its own merged-node log.
TEST_F(MergeDiagnosticsTest, TwoBoxDifferenceLogsEveryTreeItReadsCutsAndBuilds)
{
    fs::create_directory("logs");
    const SpaceNodePtr a = boxTree({0, 0, 0}, {2, 2, 2});
    const SpaceNodePtr b = boxTree({1, 1, 1}, {3, 3, 3});
    const SpaceNodePtr plain = merge(a, b, MERGE_DIFFERENCE, log());
    restartLog(0, 0);

    debug::writeMergeLogs = true;
    std::string out;
    MergeRun run(a, b, MERGE_DIFFERENCE, log());
    const SpaceNodePtr r = runQuietly(run, out);
    EXPECT_EQ(out, "");
    EXPECT_EQ(log().merges(), 1);
    EXPECT_EQ(log().splits(), 6);

    const std::set<std::string> expected = {
        "merge00_ina.asc", "merge00_ina.xml", "merge00_inb.asc", "merge00_inb.xml",
        "merge00_out.asc", "merge00_out.xml",
        "p0001.asc", "p0002.asc", "p0003.asc", "p0004.asc", "p0005.asc", "p0006.asc",
        "__inan00_00c_p0001.asc", "__inan00_00a_p0002.asc", "__inan00_008_p0003.asc",
        "__inan00_006_p0004.asc", "__inan00_004_p0005.asc",
        "__inbn00_00c_p0001.asc", "__inbn00_00a_p0002.asc", "__inbn00_008_p0003.asc",
        "__inbn00_006_p0004.asc", "__inbn00_004_p0005.asc", "__inbn00_002_p0006.asc",
        "__inbp00_00a_p0002.asc", "__inbp00_006_p0004.asc", "__inbp00_002_p0006.asc",
        "__outn00_00c_p0001.asc", "__outn00_00a_p0002.asc", "__outn00_008_p0003.asc",
        "__outn00_006_p0004.asc", "__outn00_004_p0005.asc", "__outn00_002_p0006.asc",
        "__unchop0002.asc", "__ischop0002.asc", "__unchop0004.asc", "__ischop0004.asc",
        "__unchop0006.asc", "__ischop0006.asc",
        "m00_00c_p0001.asc", "m00_00a_p0002.asc", "m00_008_p0003.asc",
        "m00_006_p0004.asc", "m00_004_p0005.asc", "m00_002_p0006.asc",
    };
    EXPECT_EQ(entries("logs"), expected);
    EXPECT_EQ(run.steps(), 0xd);

    // The logs change nothing in the result.
    EXPECT_EQ(countPartitions(r), countPartitions(plain));
    EXPECT_EQ(collect(r)->size(), collect(plain)->size());
    EXPECT_NEAR(treeVolume(r), 7.0, 1e-5);

    // The XML dumps are those of the trees themselves.
    EXPECT_EQ(readAll("logs/merge00_ina.xml"), xmlOf(a));
    EXPECT_EQ(readAll("logs/merge00_inb.xml"), xmlOf(b));
    EXPECT_EQ(readAll("logs/merge00_out.xml"), xmlOf(r));
    EXPECT_EQ(readAll("logs/merge00_ina.xml").rfind("<partition>\n  <plane a=", 0), 0u);

    // Every ASC file loads in a strict reader.
    for (const std::string& name : expected) {
        if (name.size() < 4 || name.substr(name.size() - 4) != ".asc")
            continue;
        const outtest::ParsedAsc asc = parseLog(name);
        EXPECT_EQ(asc.error, "") << name;
        EXPECT_FALSE(asc.objects.empty()) << name;
    }

    // Input a: six planes in a chain, each face two triangles of four corners.
    const outtest::ParsedAsc ina = parseLog("merge00_ina.asc");
    const std::vector<std::string> chain = {
        "root",          "rootN",         "rootNN",       "rootNNN",     "rootNNNN",
        "rootNNNNN",     "rootNNNNNN-in", "rootNNNNNP-out", "rootNNNNP-out", "rootNNNP-out",
        "rootNNP-out",   "rootNP-out",    "rootP-out",
    };
    EXPECT_EQ(objectNames(ina), chain);
    for (int i = 0; i < 6 && i < int(ina.objects.size()); ++i) {
        EXPECT_EQ(ina.objects[i].declaredVertices, 4) << i;
        EXPECT_EQ(ina.objects[i].declaredFaces, 2) << i;
        EXPECT_NEAR(area(ina.objects[i]), 4.0, 1e-6) << i;
    }

    // A chop log shows the plane's faces alone: a's face of area 4 before,
    // and after clipping the three quarters b does not cover.
    for (const char* p : {"0002", "0004", "0006"}) {
        const outtest::ParsedAsc before = parseLog(std::string("__unchop") + p + ".asc");
        const outtest::ParsedAsc after = parseLog(std::string("__ischop") + p + ".asc");
        const std::vector<std::string> alone = {"root", "rootN-in", "rootP-out"};
        ASSERT_EQ(objectNames(before), alone) << p;
        ASSERT_EQ(objectNames(after), alone) << p;
        EXPECT_NEAR(area(before.objects[0]), 4.0, 1e-5) << p;
        EXPECT_NEAR(area(after.objects[0]), 3.0, 1e-5) << p;
    }

    // The split log of the root step: a's root face on its plane, and below
    // it all of b's surface, cut by that plane but not clipped.
    const outtest::ParsedAsc split = parseLog("p0001.asc");
    ASSERT_GT(split.objects.size(), 1u);
    EXPECT_EQ(split.objects[0].name, "root");
    EXPECT_NEAR(area(split.objects[0]), 4.0, 1e-5);
    double rest = 0.0;
    for (std::size_t i = 1; i < split.objects.size(); ++i)
        rest += area(split.objects[i]);
    EXPECT_NEAR(rest, 24.0, 1e-4);
}

// Cut and clipped faces of a curved solid: split pieces may repeat a corner,
// and the reader still finds every count and index in order.
TEST_F(MergeDiagnosticsTest, EveryAscLogOfASphereMergeLoads)
{
    fs::create_directory("logs");
    debug::writeMergeLogs = true;
    const SpaceNodePtr a = boxTree({0, 0, 0}, {2, 2, 2});
    const SpaceNodePtr b = sphereTree({2, 1, 1}, 0.9, 8);
    std::string out;
    for (int op : {MERGE_DIFFERENCE, MERGE_UNION})
        mergeQuietly(a, b, op, out);
    std::size_t files = 0, triangles = 0;
    for (const std::string& name : entries("logs")) {
        if (name.substr(name.size() - 4) != ".asc")
            continue;
        ++files;
        const outtest::ParsedAsc asc = parseLog(name);
        EXPECT_EQ(asc.error, "") << name;
        for (const auto& o : asc.objects)
            triangles += o.faces.size();
    }
    EXPECT_GT(files, 50u);
    EXPECT_GT(triangles, 1000u);
    EXPECT_TRUE(fs::is_regular_file("logs/merge01_out.xml"));
}

TEST_F(MergeDiagnosticsTest, LeafInputsAreLoggedAsLeaves)
{
    fs::create_directory("logs");
    debug::writeMergeLogs = true;
    restartLog(0xab, 0);
    std::string out;
    const SpaceNodePtr b = boxTree({0, 0, 0}, {1, 1, 1});
    mergeQuietly(outLeaf(), outLeaf(), MERGE_UNION, out);
    mergeQuietly(inLeaf(), b, MERGE_INTERSECTION, out);
    EXPECT_EQ(out, "");
    const std::set<std::string> expected = {
        "mergeab_ina.asc", "mergeab_ina.xml", "mergeab_inb.asc", "mergeab_inb.xml",
        "mergeab_out.asc", "mergeab_out.xml", "mergeac_ina.asc", "mergeac_ina.xml",
        "mergeac_inb.asc", "mergeac_inb.xml", "mergeac_out.asc", "mergeac_out.xml",
    };
    EXPECT_EQ(entries("logs"), expected);
    for (const char* name : {"mergeab_ina.xml", "mergeab_inb.xml", "mergeab_out.xml"})
        EXPECT_EQ(readAll(std::string("logs/") + name), "<leaf type=\"OUT\" />\n") << name;
    EXPECT_EQ(readAll("logs/mergeac_ina.xml"), "<leaf type=\"IN\" />\n");
    EXPECT_EQ(readAll("logs/mergeac_out.xml"), xmlOf(b));
    EXPECT_EQ(objectNames(parseLog("mergeac_ina.asc")), std::vector<std::string>{"root-in"});
    EXPECT_EQ(parseLog("mergeac_out.asc").error, "");
}

// Without a usable folder every log is skipped, silently, and the merge is
// the same as without logs.
TEST_F(MergeDiagnosticsTest, UnwritableLogsAreSkippedSilently)
{
    const SpaceNodePtr a = boxTree({0, 0, 0}, {2, 2, 2});
    const SpaceNodePtr b = sphereTree({2, 2, 2}, 1.2, 8);
    const SpaceNodePtr plain = merge(a, b, MERGE_DIFFERENCE, log());
    const double volume = treeVolume(plain);

    enum Setup { NO_FOLDER, A_FILE, READ_ONLY };
    for (Setup setup : {NO_FOLDER, A_FILE, READ_ONLY}) {
        SCOPED_TRACE(setup);
        fs::remove_all("logs");
        if (setup == A_FILE)
            std::ofstream("logs") << "not a folder";
        if (setup == READ_ONLY) {
            fs::create_directory("logs");
            fs::permissions("logs", fs::perms::owner_read | fs::perms::owner_exec);
            // A user who may write anywhere cannot be kept out this way.
            const bool writable = std::ofstream("logs/probe").is_open();
            fs::remove("logs/probe");
            if (writable) {
                fs::permissions("logs", fs::perms::owner_all);
                continue;
            }
        }
        debug::writeMergeLogs = true;
        std::string out;
        const SpaceNodePtr r = mergeQuietly(a, b, MERGE_DIFFERENCE, out);
        debug::writeMergeLogs = false;
        EXPECT_EQ(out, "");
        EXPECT_NEAR(treeVolume(r), volume, 1e-6);
        EXPECT_EQ(countPartitions(r), countPartitions(plain));
        EXPECT_EQ(entries("."), setup == NO_FOLDER ? std::set<std::string>{} : std::set<std::string>{"logs"});
        if (setup == A_FILE) {
            EXPECT_EQ(readAll("logs"), "not a folder");
        }
        if (setup == READ_ONLY) {
            EXPECT_TRUE(entries("logs").empty());
            fs::permissions("logs", fs::perms::owner_all);
        }
    }
}

TEST_F(MergeDiagnosticsTest, NotesOnLeafInputs)
{
    debug::noteLeafInputs = true;
    const SpaceNodePtr box = boxTree({0, 0, 0}, {1, 1, 1});
    struct Case {
        SpaceNodePtr a, b;
        const char* out;
    } cases[] = {
        {inLeaf(), box, "NOTE: tree A is a leaf at top level merge!"},
        {box, outLeaf(), "NOTE: tree B is a leaf at top level merge!"},
        {inLeaf(), outLeaf(),
         "NOTE: tree A is a leaf at top level merge!NOTE: tree B is a leaf at top level merge!"},
        {box, box, ""},
    };
    for (const Case& c : cases) {
        std::string out;
        mergeQuietly(c.a, c.b, MERGE_UNION, out);
        EXPECT_EQ(out, c.out);
    }
    // A missing input gets no note; the merge then fails as always.
    std::string out;
    EXPECT_THROW(mergeQuietly(inLeaf(), SpaceNodePtr(), MERGE_UNION, out), std::runtime_error);
    EXPECT_EQ(out, "NOTE: tree A is a leaf at top level merge!");
}

// The result check numbers merges in decimal, the step checks in hexadecimal
// (merge, steps reached) and decimal (the step).
TEST_F(MergeDiagnosticsTest, ConsistencyChecks)
{
    const SpaceNodePtr bad = planeNode(0, outLeaf(), outLeaf()); // outside behind its plane
    const SpaceNodePtr good = planeNode(0, inLeaf(), outLeaf());
    const SpaceNodePtr badAbove = planeNode(0, planeNode(-0.5f, outLeaf(), outLeaf()), outLeaf());
    const SpaceNodePtr boxInFront = boxTree({0.2f, 0.2f, 0.2f}, {0.8f, 0.8f, 0.8f});
    const SpaceNodePtr box = boxTree({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}); // across x = 0
    const std::string resultWarning = "\r\nWARNING: result of merge 10 fails consistency check\r\n";
    struct Case {
        bool steps, results;
        SpaceNodePtr a, b;
        int op;
        std::string out;
    } cases[] = {
        // b outside: the result is a itself.
        {false, true, bad, outLeaf(), MERGE_UNION, resultWarning},
        {true, false, bad, outLeaf(), MERGE_UNION, resultWarning},
        {false, false, bad, outLeaf(), MERGE_UNION, ""},
        {false, true, good, outLeaf(), MERGE_UNION, ""},
        // One step (p0100), after the two leaves of its sides (002); only
        // the bad input fails.
        {true, false, bad, box, MERGE_UNION,
         "  > WARNING: a at merge 1b_002_p0100 fails consistency check\r\n"},
        {false, true, bad, box, MERGE_UNION, ""},
        {true, false, box, bad, MERGE_UNION,
         "  > WARNING: b at merge 1b_002_p0100 fails consistency check\r\n"},
        // a's bad inner node comes back whole as srn (b lies in front of
        // a's root plane); the tidied result keeps an outside leaf behind
        // its root plane. 0x1b is merge 27.
        {true, false, badAbove, boxInFront, MERGE_UNION,
         "  > WARNING: a at merge 1b_002_p0100 fails consistency check\r\n"
         "  > WARNING: srn at merge 1b_002_p0100 fails consistency check\r\n"
         "\r\nWARNING: result of merge 27 fails consistency check\r\n"},
    };
    for (const Case& c : cases) {
        debug::checkMergeSteps = c.steps;
        debug::checkMergeResults = c.results;
        restartLog(c.b == outLeaf() ? 10 : 0x1b, 99);
        std::string out;
        mergeQuietly(c.a, c.b, c.op, out);
        EXPECT_EQ(out, c.out) << c.steps << c.results;
    }
}
