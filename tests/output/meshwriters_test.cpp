// The STL, PLY, OFF and 3MF writers, each read back by an independent reader:
// the same triangles, bounds, volume and closedness as the mesh written, full
// float precision, slivers skipped, and files that appear whole or not at all.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "mesh/indexedmesh.h"
#include "output/offwriter.h"
#include "output/outputfile.h"
#include "output/outputformat.h"
#include "output/plywriter.h"
#include "outputtestutil.h"
#include "support/meshfixtures.h"
#include "support/meshreadback.h"
#include "support/threemfreadback.h"

using namespace outtest;
using readback::Soup;

namespace {

using meshfixture::make;

// A closed box has six sides of two triangles each, which is the 12 the tests count after reading
// back.
IndexedMesh boxMesh(std::array<float, 3> low, std::array<float, 3> high)
{
    return meshfixture::box(low, high, true);
}

// Each format as the table writes it, and the reader that reads it back.
struct Format {
    // Also the key given to findOutputFormat, so it must match a registered format.
    const char* name; // in the table
    bool ascii;
    std::function<Soup(const std::string&)> read;

    // The fatal assertion needs a void function and returns only from here, not from the calling
    // test. Errors thrown by the writer pass through, which the failure tests rely on.
    void write(const std::string& path, const IndexedMesh& mesh) const
    {
        const OutputFormat* format = findOutputFormat(name);
        ASSERT_NE(format, nullptr) << name;
        FormatOptions options;
        // Set for each format alike; only the second STL entry turns it on.
        options.asciiStl = ascii;
        format->write(mesh, path, options);
    }
    std::string label() const { return std::string(name) + (ascii ? " (ASCII)" : ""); }
};

// The order matters: the facet normal test takes binary STL from index 0 and ASCII STL from index
// 1.
const std::vector<Format>& formats()
{
    static const std::vector<Format> table = {
        {"stl", false, readback::readBinaryStl}, {"stl", true, readback::readAsciiStl},
        {"ply", false, readback::readBinaryPly}, {"off", false, readback::readOff},
        {"3mf", false, readback::readThreeMf},
    };
    return table;
}

// Adds a write-and-read step to the scratch folder, so a test can compare what a reader finds with
// the mesh it started from.
class MeshWriters : public ScratchDir {
protected:
    Soup roundTrip(const Format& format, const IndexedMesh& mesh)
    {
        // The name is the same for each format, so within a test each write replaces the file of
        // the one before.
        const std::string path = file("mesh.out");
        format.write(path, mesh);
        return format.read(readFile(path));
    }
};

} // namespace

TEST_F(MeshWriters, BoxReadsBackClosedWithItsTrianglesBoundsAndVolume)
{
    const IndexedMesh mesh = boxMesh({-1, -2, -3}, {1, 2, 3});
    for (const Format& format : formats()) {
        SCOPED_TRACE(format.label());
        const Soup s = roundTrip(format, mesh);
        ASSERT_EQ(s.error, "");
        EXPECT_EQ(s.triangles.size(), 12u); // the sliver is gone
        const readback::Bounds b = readback::bounds(s);
        EXPECT_EQ(b.low, (readback::Point{-1, -2, -3}));
        EXPECT_EQ(b.high, (readback::Point{1, 2, 3}));
        // The sides are 2, 4 and 6 long, and 2 x 4 x 6 = 48.
        EXPECT_NEAR(readback::volume(s), 48.0, 1e-9);
        EXPECT_TRUE(readback::closed(s));
    }
}

TEST_F(MeshWriters, CoordinatesKeepFullFloatPrecision)
{
    // Values that six decimals would round: a 0.1 mm step in metres, a
    // float just above 1, a large and a tiny coordinate.
    const std::array<float, 3> a{0.0001f, 1.0000001f, 12345.678f}, b{0.0002f, 1.0000002f, 12345.679f},
        c{3.3e-7f, -2.0000002f, 0.1f};
    // In y and z, a and b are neighbouring floats, so losing even the last bit would make them
    // equal or shift one of them.
    const IndexedMesh mesh = make({a, b, c}, {{0, 1, 2}});
    for (const Format& format : formats()) {
        SCOPED_TRACE(format.label());
        const Soup s = roundTrip(format, mesh);
        ASSERT_EQ(s.error, "");
        ASSERT_EQ(s.triangles.size(), 1u);
        // lib3mf prints six decimals; every other format keeps the float.
        const bool sixDecimals = std::string(format.name) == "3mf";
        const std::array<std::array<float, 3>, 3> corners{a, b, c};
        for (int k = 0; k < 3; ++k) {
            const auto& expected = corners[k];
            // Corners are matched by position in the triangle, so a writer must keep both their
            // order and the starting corner.
            const auto& got = s.positions[s.triangles[0][k]];
            for (int d = 0; d < 3; ++d) {
                // The fixed 5e-7 is half of the sixth decimal: 3.3e-7 may come back as 0 and still
                // pass. The relative part leaves room for float rounding at large values such as
                // 12345.678.
                if (sixDecimals)
                    EXPECT_NEAR(got[d], expected[d], 5e-7 + 1e-6 * std::abs(expected[d]));
                else
                    EXPECT_EQ(got[d], expected[d]);
            }
        }
    }
}

TEST_F(MeshWriters, StlFacetNormalsComeFromTheMeshOrTheTriangle)
{
    const std::vector<std::array<float, 3>> square{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    // A stored normal is written as it is; without one the triangle's own
    // unit normal is.
    const IndexedMesh stored = make(square, {{0, 1, 2, 3}}, {{0.6f, 0, 0.8f}});
    const IndexedMesh computed = make(square, {{0, 1, 2, 3}});
    for (bool ascii : {false, true}) {
        const Format& format = formats()[ascii ? 1 : 0];
        SCOPED_TRACE(format.label());
        Soup s = roundTrip(format, stored);
        // The four-cornered polygon becomes two triangles, and both must carry the polygon's
        // normal.
        ASSERT_EQ(s.facetNormals.size(), 2u);
        EXPECT_EQ(s.facetNormals[1], (readback::Point{0.6f, 0, 0.8f}));
        s = roundTrip(format, computed);
        ASSERT_EQ(s.facetNormals.size(), 2u);
        EXPECT_EQ(s.facetNormals[0], (readback::Point{0, 0, 1}));
        EXPECT_EQ(s.facetNormals[1], (readback::Point{0, 0, 1}));
    }
}

TEST_F(MeshWriters, PolygonsStayWholeInPlyAndOffEvenWithManyCorners)
{
    // A 300-gon: too many corners for PLY's usual uchar count.
    std::vector<std::array<float, 3>> ring;
    std::vector<int> loop;
    for (int i = 0; i < 300; ++i) {
        const double a = 2 * M_PI * i / 300;
        ring.push_back({float(std::cos(a)), float(std::sin(a)), 0});
        loop.push_back(i);
    }
    // The second polygon reuses the first three ring points, giving the file a short face beside
    // the long one.
    const IndexedMesh mesh = make(ring, {loop, {0, 1, 2}});
    for (const Format& format : formats()) {
        SCOPED_TRACE(format.label());
        const Soup s = roundTrip(format, mesh);
        ASSERT_EQ(s.error, "");
        // A polygon of n corners splits into n - 2 triangles: 298 from the ring and 1 from the
        // small triangle.
        EXPECT_EQ(s.triangles.size(), 299u);
    }
    // The readers return triangles, so whether a polygon stayed whole has to be checked in the
    // text itself. An uchar count ends at 255, hence the uint expected for PLY.
    std::ostringstream ply, off;
    writePly(mesh, ply);
    writeOff(mesh, off);
    EXPECT_NE(ply.str().find("property list uint int vertex_indices"), std::string::npos);
    EXPECT_NE(off.str().find("\n300 0 1 2 3 "), std::string::npos);
    EXPECT_NE(off.str().find("\n3 0 1 2\n"), std::string::npos);
}

TEST_F(MeshWriters, EmptyMeshGivesAValidEmptyFile)
{
    // With no polygons at all, a reader must still accept the file, headers included.
    const IndexedMesh mesh;
    for (const Format& format : formats()) {
        SCOPED_TRACE(format.label());
        const Soup s = roundTrip(format, mesh);
        EXPECT_EQ(s.error, "");
        EXPECT_TRUE(s.triangles.empty());
    }
}

TEST_F(MeshWriters, UnopenableTargetsAreRefusedWithThePathAndLeaveNothing)
{
    const IndexedMesh mesh = boxMesh({0, 0, 0}, {1, 1, 1});
    std::filesystem::create_directory(file("folder"));
    // One target lies in a folder that does not exist, the other is itself a folder; both must
    // fail at opening, before any mesh data is written.
    for (const std::string& target : {file("missing/mesh.out"), file("folder")}) {
        for (const Format& format : formats()) {
            SCOPED_TRACE(format.label() + " to " + target);
            try {
                format.write(target, mesh);
                // Reached only when the write returned without throwing.
                ADD_FAILURE() << "no error";
            } catch (const OutputFileError& e) {
                EXPECT_STREQ(e.what(), "unable to open output file");
                // The error must name the path the caller gave, not that of some temporary file.
                EXPECT_EQ(e.path(), target);
            }
        }
    }
    EXPECT_TRUE(std::filesystem::is_directory(file("folder")));
    EXPECT_TRUE(std::filesystem::is_empty(file("folder")));
    // Only "folder" may remain: the missing parent must not have been created, nor a scratch file
    // left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

TEST_F(MeshWriters, FailedWriteToADeviceIsReportedAndTheDeviceKept)
{
    // On Linux this device opens normally but refuses each write as if the disk were full, so the
    // error is about writing, not opening. Output this small can sit in a buffer, so the failure
    // may surface only at a flush or close.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const IndexedMesh mesh = boxMesh({0, 0, 0}, {1, 1, 1});
    for (const Format& format : formats()) {
        SCOPED_TRACE(format.label());
        try {
            format.write("/dev/full", mesh);
            ADD_FAILURE() << "no error";
        } catch (const OutputFileError& e) {
            EXPECT_STREQ(e.what(), "unable to write output file");
            EXPECT_EQ(e.path(), "/dev/full");
        }
        // Replacing the target by renaming a finished file over it would turn the device into a
        // regular file.
        EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    }
}

TEST_F(MeshWriters, ExistingFileIsReplacedWholeAndThroughALink)
{
    const IndexedMesh mesh = boxMesh({0, 0, 0}, {1, 1, 1});
    // The temporary stream closes at the end of the statement, so the content is on file before
    // the next step. It is longer than the 36 bytes that replace it, so leftovers of an overwrite
    // would show.
    std::ofstream(file("old.off")) << "previous content, longer than it will be after the write ......\n";
    std::filesystem::permissions(file("old.off"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    writeOffFile(file("old.off"), make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
    // The header counts three vertices, one face and zero edges.
    EXPECT_EQ(readFile(file("old.off")), "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n");
    // A newly created replacement would get default permissions, so the old ones must be carried
    // over.
    EXPECT_EQ(std::filesystem::status(file("old.off")).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // A relative link target is resolved from the link's own folder, so it finds old.off whatever
    // the working directory is.
    std::filesystem::create_symlink("old.off", file("link.off"));
    writeOffFile(file("link.off"), mesh);
    // The link must survive and the file behind it receive the box; replacing the link itself
    // would leave old.off with its single triangle.
    EXPECT_TRUE(std::filesystem::is_symlink(file("link.off")));
    EXPECT_EQ(readback::readOff(readFile(file("old.off"))).triangles.size(), 12u);
    // No scratch file is left beside the targets.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 2);
}

TEST_F(MeshWriters, UncommittedOutputFileLeavesNothingAndKeepsTheOld)
{
    // The inner scopes below end each OutputFile before the checks, because the outcome is settled
    // only once it is destroyed.
    std::ofstream(file("kept.stl")) << "old";
    {
        OutputFile out(file("kept.stl"));
        out.stream() << "half a mesh";
    } // an error before commit
    // The old content must be intact although new data was already streamed.
    EXPECT_EQ(readFile(file("kept.stl")), "old");
    {
        OutputFile out(file("new.stl"));
        out.stream() << "half a mesh";
    }
    EXPECT_FALSE(std::filesystem::exists(file("new.stl")));
    // Only kept.stl remains, so neither abandoned output left a scratch file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}
