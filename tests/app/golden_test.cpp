// Pins the bytes of the default run: the OBJ file, the console text (with
// the measured times masked) and the -debug object report of the examples
// and of scenes with mirrors, inverse, nested groups and declared objects,
// and the names and contents of the logs of one logged merge. Any change to
// the conversion that moves a single byte of these shows up here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/runprogram.h"
#include "io/tempdir.h"
#include "support/contenthash.h"

namespace {

namespace fs = std::filesystem;

const fs::path dataDir = fs::path(FACETFORGE_TEST_DATA);
const fs::path examplesDir = dataDir / ".." / ".." / "examples";

// Seconds and milliseconds vary from run to run; everything else must not.
// ": 1.25s" and ": 1.25s (1250ms)" become ": <t>". Scanned by hand: g++ 12
// warns inside <regex> when built with the sanitizers.
std::string maskTimes(const std::string& text)
{
    const auto number = [&](std::size_t i, const char* allowed) {
        while (i < text.size() && std::strchr(allowed, text[i]) != nullptr && text[i] != '\0')
            ++i;
        return i;
    };
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 2, ": ") == 0) {
            const std::size_t digits = number(i + 2, "0123456789.e+-");
            if (digits > i + 2 && digits < text.size() && text[digits] == 's') {
                std::size_t end = digits + 1;
                if (text.compare(end, 2, " (") == 0) {
                    const std::size_t ms = number(end + 2, "0123456789");
                    if (ms > end + 2 && text.compare(ms, 3, "ms)") == 0)
                        end = ms + 3;
                }
                out += ": <t>";
                i = end;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

struct Pinned {
    const char* scene;
    const char* obj;
    const char* console;
};

void checkPinned(const fs::path& folder, const Pinned& c)
{
    TempDir dir;
    const std::string name = std::string(c.scene) + ".pov";
    fs::copy_file(folder / name, dir.path() / name);
    const RunResult r = runProgram(dir.path().string(), "facetforge", {name, "x", "-debug"});
    EXPECT_EQ(r.exitCode, 0) << c.scene;
    EXPECT_EQ(r.err, "") << c.scene;
    EXPECT_EQ(contentHash(readAll(dir.file(std::string(c.scene) + ".obj"))), c.obj) << c.scene;
    EXPECT_EQ(contentHash(maskTimes(r.out)), c.console) << c.scene << "\n" << maskTimes(r.out);

    // -debug holds the run to one thread; without it the work spreads over
    // all cores and must still give the same bytes.
    fs::remove(dir.file(std::string(c.scene) + ".obj"));
    const RunResult all = runProgram(dir.path().string(), "facetforge", {name});
    EXPECT_EQ(all.exitCode, 0) << c.scene;
    EXPECT_EQ(contentHash(readAll(dir.file(std::string(c.scene) + ".obj"))), c.obj) << c.scene << " on all cores";
}

TEST(Golden, ExamplesKeepTheirBytes)
{
    const Pinned cases[] = {
        {"box-with-cavity", "ad6c0557b57f3aae", "00392503fe570846"},
        {"drilled-block", "c2424af9a380c8ea", "670f51305253da72"},
        {"sphere-union", "0aadfe58f30999e3", "a66db865806acbd9"},
        {"wedge-house", "dd6fa004f53fe227", "30010dc00287a2e4"},
    };
    for (const Pinned& c : cases)
        checkPinned(examplesDir, c);
}

TEST(Golden, MirrorsInverseAndDeclarationsKeepTheirBytes)
{
    const Pinned cases[] = {
        {"mirrored-drill", "bb21728329c5b704", "591e066512e3e9cf"},
        {"inverse-nest", "0df0df64b9a4bbf6", "af315c44e96a68df"},
        {"declared-spheres", "c03a8684e2dfd0f8", "f0e4c8f8d064362d"},
        {"sphere-stack", "4531b915671c16af", "1e972c1b07ab0a8d"},
    };
    for (const Pinned& c : cases)
        checkPinned(dataDir / "golden", c);
}

// Scenes near either end of the size range in which trees are built as
// written, not rescaled: their bytes are those of the conversion before the
// rescaling existed.
TEST(Golden, ScenesAtTheEdgesOfTheSizeRangeKeepTheirBytes)
{
    const Pinned cases[] = {
        {"range-large", "1cba367f21404705", "8074841666160614"},
        {"range-small", "d5cc9a46a2366ade", "3a52397f929d532b"},
    };
    for (const Pinned& c : cases)
        checkPinned(dataDir / "golden", c);
}

TEST(Golden, MergeLogsKeepTheirNamesAndContents)
{
    TempDir dir;
    fs::copy_file(dataDir / "golden" / "inverse-nest.pov", dir.path() / "inverse-nest.pov");
    fs::create_directory(dir.path() / "logs");
    const RunResult r = runProgram(dir.path().string(), "facetforge", {"inverse-nest.pov"}, "writeMergeLogs");
    ASSERT_EQ(r.exitCode, 0);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path() / "logs"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string listing, contents;
    for (const std::string& n : names) {
        listing += n + "\n";
        contents += n + "\n" + readAll((dir.path() / "logs" / n).string());
    }
    EXPECT_EQ(names.size(), 152u);
    EXPECT_EQ(contentHash(listing), "af96234366370457");
    EXPECT_EQ(contentHash(contents), "502d9bef8572e366");
}

} // namespace
