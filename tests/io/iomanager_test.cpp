/*
 * Checks how the manager picks a reader or writer by file name and owns those added to it, then
 * the manager the program creates and the rule for naming output files. The dispatch tests use
 * fakes that append each read, write and destruction to a shared log, so one comparison shows who
 * was asked, in what order, and when each was deleted. The fakes hold the log by reference, so a
 * test must declare its log before the manager.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "io/ascmeshwriter.h"
#include "io/iomanager.h"
#include "io/meshio.h"
#include "io/povmeshreader.h"
#include "output/outputformat.h"

namespace {

using Log = std::vector<std::string>;

// A reader or writer that accepts names containing `accepts`, answers `result`
// and logs what is asked of it.
struct FakeReader : IoReaderT<Mesh, MeshIoOptions> {
    FakeReader(std::string id, std::string accepts, bool result, Log& log)
        : id(std::move(id)), accepts(std::move(accepts)), result(result), log(log) {}
    // Logging the destruction makes ownership and the order of deletion visible to the tests.
    ~FakeReader() override { log.push_back("~" + id); }
    // This is a substring search, so an empty `accepts` matches any name; the ownership test
    // relies on that.
    bool canRead(const char* name) override { return std::string(name).find(accepts) != std::string::npos; }
    bool read(const char*, Mesh&, MeshIoOptions&) override
    {
        log.push_back("read " + id);
        return result;
    }
    std::string id, accepts;
    bool result;
    Log& log;
};

struct FakeWriter : IoWriterT<Mesh, MeshIoOptions> {
    FakeWriter(std::string id, std::string accepts, bool result, Log& log)
        : id(std::move(id)), accepts(std::move(accepts)), result(result), log(log) {}
    ~FakeWriter() override { log.push_back("~" + id); }
    bool canWrite(const char* name) override { return std::string(name).find(accepts) != std::string::npos; }
    bool write(const char*, const Mesh&, MeshIoOptions&) override
    {
        log.push_back("write " + id);
        return result;
    }
    std::string id, accepts;
    bool result;
    Log& log;
};

TEST(IoManager, ReadGoesToTheFirstAcceptingReaderThatSucceeds)
{
    Log log;
    IoManagerT<Mesh, MeshIoOptions> m;
    // For "x.a", r1 accepts but fails, so the search goes on; r2 is passed over for its name, r3
    // succeeds and ends the search, and r4 is never asked to read.
    m.addReader(new FakeReader("r1", ".a", false, log)); // accepts, fails
    m.addReader(new FakeReader("r2", ".b", true, log));
    m.addReader(new FakeReader("r3", ".a", true, log));
    m.addReader(new FakeReader("r4", ".a", true, log));
    Mesh mesh;
    MeshIoOptions options;
    EXPECT_TRUE(m.canRead("x.a"));
    EXPECT_FALSE(m.canRead("x.c"));
    EXPECT_TRUE(m.read("x.a", mesh, options));
    EXPECT_EQ(log, (Log{"read r1", "read r3"}));
    log.clear();
    EXPECT_FALSE(m.read("x.c", mesh, options));
    EXPECT_TRUE(log.empty());
    // Clearing deletes the readers at once, in the order they were added, and leaves a manager
    // that accepts nothing.
    m.clearReaders();
    EXPECT_EQ(log, (Log{"~r1", "~r2", "~r3", "~r4"}));
    EXPECT_FALSE(m.canRead("x.a"));
}

TEST(IoManager, WriteGoesToTheFirstAcceptingWriterThatSucceeds)
{
    Log log;
    IoManagerT<Mesh, MeshIoOptions> m;
    m.addWriter(new FakeWriter("w1", ".a", false, log));
    m.addWriter(new FakeWriter("w2", ".a", true, log));
    Mesh mesh;
    MeshIoOptions options;
    EXPECT_TRUE(m.canWrite("y.a"));
    EXPECT_TRUE(m.write("y.a", mesh, options));
    // No writer accepts "y.b", so this call fails without adding to the log, which still shows
    // only the first write.
    EXPECT_FALSE(m.write("y.b", mesh, options));
    EXPECT_EQ(log, (Log{"write w1", "write w2"}));
}

TEST(IoManager, OwnsItsMembersAndDeletesReadersFirst)
{
    Log log;
    {
        // The inner scope ends the manager's life before the log is examined. Readers and writers
        // are added alternately to show that readers go first whatever the order of adding, and
        // that each kind keeps its own order.
        IoManagerT<Mesh, MeshIoOptions> m;
        m.addWriter(new FakeWriter("w1", "", true, log));
        m.addReader(new FakeReader("r1", "", true, log));
        m.addWriter(new FakeWriter("w2", "", true, log));
        m.addReader(new FakeReader("r2", "", true, log));
    }
    EXPECT_EQ(log, (Log{"~r1", "~r2", "~w1", "~w2"}));

    log.clear();
    IoManagerT<Mesh, MeshIoOptions> m;
    m.addWriter(new FakeWriter("w1", "", true, log));
    m.addReader(new FakeReader("r1", "", true, log));
    // An explicit clear deletes in the same order as the destructor. Afterwards even "x", which w1
    // would accept, is refused.
    m.clear();
    EXPECT_EQ(log, (Log{"~r1", "~w1"}));
    EXPECT_FALSE(m.canWrite("x"));
}

TEST(MeshIo, TheManagerReadsPovScenesAndWritesNothing)
{
    std::unique_ptr<MeshIoManager> m(createMeshIoManager());
    EXPECT_EQ(m->readerCount(), 1u);
    EXPECT_EQ(m->writerCount(), 1u);
    EXPECT_TRUE(m->canRead("scene.pov"));
    EXPECT_TRUE(m->canRead("dir/SCENE.PoV"));
    // The match is on the end of the name, in any case; ".pov" in the middle is not enough.
    EXPECT_FALSE(m->canRead("scene.txt"));
    EXPECT_FALSE(m->canRead("scene.pov.txt"));
    for (const char* name : {"out.asc", "out.obj", "x"})
        EXPECT_FALSE(m->canWrite(name));
    Mesh mesh;
    MeshIoOptions options;
    EXPECT_FALSE(m->write("out.asc", mesh, options));
    AscMeshWriter asc;
    EXPECT_TRUE(asc.write("out.asc", mesh, options)); // accepts nothing, so never asked
}

TEST(MeshIo, OutputNameRule)
{
    const std::string longStem(5000, 'n');
    // A final ".pov" in any case is replaced, and only once, so "x.pov.pov" becomes "x.pov.obj".
    // Any other name gets the extension appended, and so does a bare ".pov", which would otherwise
    // have no stem left.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a.pov", "a.obj"},
        {"A.POV", "A.obj"},
        {"scene.Pov", "scene.obj"},
        {"dir/sub/x.pov", "dir/sub/x.obj"},
        {".pov", ".pov.obj"},
        {"pov", "pov.obj"},
        {"x.pov.pov", "x.pov.obj"},
        {"x.obj", "x.obj.obj"},
        {longStem + ".pov", longStem + ".obj"},
        {longStem, longStem + ".obj"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outputNameBeside(c.in, ".obj"), c.out) << c.in.substr(0, 40);
    // Another format's extension takes the place of ".obj" by the same rule.
    EXPECT_EQ(outputNameBeside("dir/A.POV", ".stl"), "dir/A.stl");
    EXPECT_EQ(outputNameBeside(".pov", ".stl"), ".pov.stl");
}

} // namespace
