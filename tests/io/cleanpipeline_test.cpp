// The --clean conversion of the examples and of scenes with touching, nested
// and coplanar parts: its OBJ is a closed 2-manifold and it holds the solid
// of the default conversion.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <tbb/task_scheduler_observer.h>

#include "io/meshio.h"
#include "io/tempdir.h"
#include "mesh/meshmeasures.h"
#include "support/edgecheckreport.h"
#include "support/objfile.h"
#include "util/formatstring.h"
#include "util/progress.h"

namespace {

const std::filesystem::path examples = std::filesystem::path(FACETFORGE_TEST_DATA) / ".." / ".." / "examples";

bool convert(const std::string& path, bool clean, Mesh& mesh, int threads = 0)
{
    MeshIoOptions options;
    options.clean = clean;
    options.threads = threads;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool ok = readMeshFile(path.c_str(), mesh, options);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return ok;
}

// The OBJ's polygons over its position indices.
IndexedMesh indexedObj(const geometrycheck::ObjFile& obj)
{
    IndexedMesh mesh;
    for (const auto& p : obj.positions)
        mesh.positions.push_back({static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
    for (const auto& face : obj.corners) {
        for (const auto& c : face)
            mesh.corners.push_back({c.position, 0, 0});
        mesh.endPolygon();
    }
    return mesh;
}

IndexedMesh triangleMesh(const Mesh& triangles)
{
    IndexedMesh mesh;
    for (const Triangle& t : triangles) {
        for (const Vertex& v : {t.a, t.b, t.c}) {
            mesh.positions.push_back({v.x, v.y, v.z});
            mesh.corners.push_back({static_cast<std::int32_t>(mesh.positions.size() - 1), 0, 0});
        }
        mesh.endPolygon();
    }
    return mesh;
}

void expectSameSolid(const TempDir& dir, const std::string& stem, const std::string& name)
{
    const std::string pov = dir.file(stem + ".pov");
    Mesh plain, clean;
    ASSERT_TRUE(convert(pov, false, plain)) << name;
    const geometrycheck::ObjFile plainObj = geometrycheck::readObj(dir.file(stem + ".obj"));
    ASSERT_TRUE(convert(pov, true, clean)) << name;
    const geometrycheck::ObjFile cleanObj = geometrycheck::readObj(dir.file(stem + ".obj"));
    ASSERT_TRUE(plainObj.readable && cleanObj.readable) << name;

    const MeshEdgeCheck edges = checkEdges(indexedObj(cleanObj));
    EXPECT_TRUE(edges.closedManifold()) << name << ": " << edges;
    for (const auto& poly : cleanObj.faces)
        EXPECT_EQ(poly.size(), 3u) << name;
    EXPECT_EQ(clean.size(), cleanObj.faces.size()) << name;
    EXPECT_LE(clean.size(), plain.size()) << name;

    const IndexedMesh plainMesh = triangleMesh(plain), cleanMesh = triangleMesh(clean);
    const double volume = meshVolume(plainMesh);
    EXPECT_NEAR(meshVolume(cleanMesh), volume, 1e-6 * std::fabs(volume)) << name;

    geometrycheck::P3 lo{1e30, 1e30, 1e30}, hi{-1e30, -1e30, -1e30};
    for (const auto& p : plainObj.positions) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    int probed = 0;
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j)
            for (int k = 0; k < 7; ++k) {
                const auto at = [](double a, double b, int s) { return a + (b - a) * (s + 0.37) / 6.5 - 0.02 * (b - a); };
                const std::array<double, 3> p{at(lo.x, hi.x, i), at(lo.y, hi.y, j), at(lo.z, hi.z, k)};
                const double w = windingNumber(plainMesh, p);
                if (std::fabs(w - std::round(w)) > 0.05)
                    continue;
                ++probed;
                EXPECT_NEAR(windingNumber(cleanMesh, p), std::round(w), 0.05) << name << " at " << p[0] << " " << p[1] << " " << p[2];
            }
    EXPECT_GT(probed, 200) << name;
}

TEST(CleanPipeline, ExamplesComeOutClosedWithTheDefaultSolid)
{
    TempDir dir;
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(examples)) {
        if (entry.path().extension() != ".pov")
            continue;
        const std::string stem = entry.path().stem().string();
        std::filesystem::copy_file(entry.path(), dir.path() / entry.path().filename());
        expectSameSolid(dir, stem, stem);
        ++n;
    }
    EXPECT_GE(n, 4);
}

TEST(CleanPipeline, ScenesComeOutClosedWithTheDefaultSolid)
{
    const struct {
        const char* name;
        const char* scene;
    } cases[] = {
        {"coplanar tops", "union { box { <0,0,0>, <2,1,2> } box { <0.5,0,0.5>, <1.5,1,1.5> } box { <1,0,-1>, <3,1,1> } }"},
        {"drilled", "difference { box { <-2,-2,-2>, <2,2,2> } cylinder { <-1,-3,-1>, <-1,3,-1>, 0.5 } cylinder { <1,3,1>, <1,-3,1>, 0.5 16 } cylinder { <-3,0,0>, <3,0,0>, 0.4 } }"},
        {"nested groups", "difference { union { sphere { <0,0,0>, 1 } sphere { <1,0,0>, 1 } } intersection { box { <-0.5,-2,-2>, <0.5,2,2> } sphere { <0,0,0>, 1.5 } } }"},
        {"far from the origin", "difference { box { <4990,0,-5000>, <5010,20,-4980> } box { <5000,-1,-5001>, <5020,10,-4990> } }"},
        // Unions of spheres whose fragments left cracks of no width and
        // loose slivers, which no patch from their own corners closes.
        {"three spheres with cracks of no width",
         "union { sphere { <-0.2556,-0.2142,0.9976>, 0.954 16 } sphere { <-0.2786,-0.1439,-0.4497>, 0.629 16 } "
         "sphere { <-0.7966,0.6694,-0.4288>, 1.161 16 } }"},
        {"four spheres with a sliver crack",
         "union { sphere { <0.0512,-0.2087,0.8826>, 1.066 16 } sphere { <-0.3229,-0.5192,-0.3298>, 0.861 16 } "
         "sphere { <0.9624,0.6088,0.8255>, 1.089 16 } sphere { <0.6953,-0.8929,0.0347>, 1.175 16 } }"},
        // Two small spheres whose surfaces cross close to a tessellation
        // edge: trees made as bare chains of their planes misjudged the
        // slivers there and folded the surface.
        {"two small spheres crossing near an edge",
         "union { sphere { <0.125, -0.03120817534494945, -0.75>, 0.125 16 } "
         "sphere { <0.25, -0.12090238603693956, -0.75>, 0.125 16 } }"},
        // Fine solids get chains of their planes in a scattered order.
        {"fine solids turned and mirrored",
         "difference { sphere { <0.1,0,0>, 1.3 24 scale <-1,0.8,1.1> rotate <20,30,40> translate <0.2,0.1,0> } "
         "sphere { <0.9,0.4,0.2>, 0.7 24 } cylinder { <-2,0,0>, <2,0,0>, 0.3 64 } }"},
        {"four more spheres with a sliver crack",
         "union { sphere { <0.4542,-0.1399,-0.0715>, 0.624 16 } sphere { <0.3525,-0.0939,-0.9792>, 0.641 16 } "
         "sphere { <-0.5415,-0.181,0.0018>, 0.989 16 } sphere { <0.8568,-0.6916,-0.6236>, 0.853 16 } }"},
        // A fine cone's thin faces cross the sphere's at a shallow angle:
        // two crossings fall within the tolerance of each other, and the
        // corner of one, put on the other's crease as a T-junction, made a
        // short edge used by two triangles each way.
        {"a fine cone crossing a sphere's faces",
         "merge { sphere { <-0.9427,-0.5384,-0.7291>, 0.8283 24 } "
         "cone { <-0.2483,-0.4487,-0.0210>, 0.2616, <-0.8973,0.6405,-0.6295>, 0.2473 300 } }"},
        // Corners of a fine cylinder's crease and the sphere's lay just
        // beyond the welding distance apart, leaving two cracks that touch
        // at a corner: traced as one loop, they were patched as one hole.
        {"a fine cylinder with cracks touching at a corner",
         "merge { sphere { <-0.5010,0.6913,-0.3749>, 0.4384 16 } "
         "cylinder { <-0.6341,0.8728,-0.4136>, <0.1210,-0.7508,-0.2795>, 0.2638 300 } }"},
    };
    TempDir dir;
    int n = 0;
    for (const auto& c : cases) {
        const std::string stem = "scene" + std::to_string(n++);
        dir.write(stem + ".pov", c.scene);
        expectSameSolid(dir, stem, c.name);
    }
}

// A tiny scene is cleaned in the frame its merges are made in, so written
// 2^k times smaller it comes out as the same mesh, 2^k times smaller. Cleaned
// in its own unit, its fine faces fell within the welding tolerance (edges
// used four times). A far part keeps a scene in its own unit, where the near
// parts stay above the tolerance.
TEST(CleanPipeline, ASceneScaledByAPowerOfTwoGivesTheMeshScaledExactly)
{
    // Reaching 4.6 from the origin: the frame [4, 8) that scaled scenes are
    // worked in, so every version below is worked on exactly as this one.
    const struct {
        float x, y, z, r;
        int resolution;
    } spheres[] = {{-1.024f, 0.9216f, 0.512f, 3.6864f, 48},
                   {-1.5872f, -0.7168f, 1.536f, 1.6896f, 32},
                   {-1.8432f, -1.2288f, 1.3824f, 1.8432f, 48}};
    const auto scene = [&](int k) {
        const auto number = [k](float v) { return formatString("%.17g", std::ldexp(static_cast<double>(v), k)); };
        std::string text = "merge {\n";
        for (const auto& s : spheres)
            text += "sphere { <" + number(s.x) + ", " + number(s.y) + ", " + number(s.z) + ">, " + number(s.r) + " " +
                    std::to_string(s.resolution) + " }\n";
        return text + "}\n";
    };
    TempDir dir;
    dir.write("unit.pov", scene(0));
    Mesh unit;
    ASSERT_TRUE(convert(dir.file("unit.pov"), true, unit));
    ASSERT_GT(unit.size(), 1000u);
    const MeshEdgeCheck edges = checkEdges(indexedObj(geometrycheck::readObj(dir.file("unit.obj"))));
    EXPECT_TRUE(edges.closedManifold()) << edges;
    for (const int k : {-10, -5}) {
        const std::string stem = "scaled" + std::to_string(k + 100);
        dir.write(stem + ".pov", scene(k));
        Mesh scaled;
        ASSERT_TRUE(convert(dir.file(stem + ".pov"), true, scaled)) << k;
        ASSERT_EQ(scaled.size(), unit.size()) << k;
        std::size_t differing = 0;
        const auto differs = [k](const Vertex& a, const Vertex& b) {
            return b.x != std::ldexp(a.x, k) || b.y != std::ldexp(a.y, k) || b.z != std::ldexp(a.z, k);
        };
        for (std::size_t t = 0; t < unit.size(); ++t)
            differing += differs(unit[t].a, scaled[t].a) + differs(unit[t].b, scaled[t].b) +
                         differs(unit[t].c, scaled[t].c);
        EXPECT_EQ(differing, 0u) << k;
    }
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Groups of many children are worked on side by side on several cores;
// the file is the same for any number of threads.
TEST(CleanPipeline, ManyChildrenGiveTheSameBytesOnAnyNumberOfThreads)
{
    TempDir dir;
    std::string spheres, drills;
    for (int i = 0; i < 7; ++i)
        spheres += "sphere { <" + std::to_string(1.3 * i) + ", " + std::to_string(0.1 * (i % 3)) + ", 0>, 1 }\n";
    for (int i = 0; i < 5; ++i)
        drills += "cylinder { <" + std::to_string(-2 + i) + ", -3, 0.1>, <" + std::to_string(-2 + i) + ", 3, 0.1>, 0.3 }\n";
    dir.write("row.pov", "union {\n" + spheres + "}\n");
    dir.write("drilled.pov", "difference { box { <-3,-1,-1>, <3,1,1> }\n" + drills + "}\n");
    // A fine solid: its clean-up sorts arrays long enough to go to the pool.
    dir.write("fine.pov", "intersection { box { <-0.71,-0.73,-0.77>, <0.79,0.74,0.72> } sphere { <0,0,0>, 1 128 } }\n");
    for (const char* stem : {"row", "drilled", "fine"}) {
        Mesh plain, clean;
        ASSERT_TRUE(convert(dir.file(std::string(stem) + ".pov"), false, plain)) << stem;
        ASSERT_TRUE(convert(dir.file(std::string(stem) + ".pov"), true, clean)) << stem;
        const double volume = meshVolume(triangleMesh(plain));
        EXPECT_NEAR(meshVolume(triangleMesh(clean)), volume, 1e-6 * volume) << stem;
        std::string bytes[3];
        const int threads[3] = {1, 2, 8};
        for (int k = 0; k < 3; ++k) {
            Mesh mesh;
            ASSERT_TRUE(convert(dir.file(std::string(stem) + ".pov"), true, mesh, threads[k])) << stem;
            bytes[k] = fileText(dir.file(std::string(stem) + ".obj"));
        }
        EXPECT_FALSE(bytes[0].empty()) << stem;
        EXPECT_EQ(bytes[1], bytes[0]) << stem;
        EXPECT_EQ(bytes[2], bytes[0]) << stem;
    }
}

// Counts the pool threads that take part in work while counting is on. It
// observes from its first use to the end of the process.
class WorkerCount : public tbb::task_scheduler_observer {
public:
    static WorkerCount& get()
    {
        static WorkerCount* const count = new WorkerCount();
        return *count;
    }
    void on_scheduler_entry(bool isWorker) override
    {
        if (isWorker && counting)
            ++entries;
    }
    std::atomic<bool> counting{false};
    std::atomic<int> entries{0};

private:
    WorkerCount() { observe(true); }
};

// Told when the run's work is over, before its thread limit ends: pool
// threads woken when a limit ends find nothing to do, and are not counted.
class EndOfWork : public Progress {
public:
    void report(const char*, std::size_t, std::size_t) override {}
    void finish() override { WorkerCount::get().counting = false; }
};

// --threads 1 holds the whole run to one thread, the clean-up and the
// writing too: under a limit on memory a pool thread that cannot start
// ends the process. Each mode runs in a fresh process, where no earlier run
// has woken the pool.
TEST(CleanPipelineDeathTest, HeldToOneThreadNoPoolThreadTakesPart)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    dir.write("fine.pov", "intersection { box { <-0.71,-0.73,-0.77>, <0.79,0.74,0.72> } sphere { <0,0,0>, 1 128 } }\n");
    for (const bool clean : {false, true}) {
        EXPECT_EXIT(
            {
                WorkerCount& workers = WorkerCount::get();
                EndOfWork end;
                MeshIoOptions options;
                options.clean = clean;
                options.threads = 1;
                options.progressSink = &end;
                workers.counting = true;
                testing::internal::CaptureStdout();
                Mesh mesh;
                const bool ok = readMeshFile(dir.file("fine.pov").c_str(), mesh, options);
                testing::internal::GetCapturedStdout();
                std::exit(!ok || mesh.empty() ? 2 : workers.entries.load() != 0 ? 3 : 0);
            },
            testing::ExitedWithCode(0), "")
            << (clean ? "clean" : "plain");
    }
}

// A far part made the scene's frame tiny; cleaned there, the near parts fell
// below the tolerances and the mesh came out empty. (Merged there, they were
// not merged with one another.)
TEST(CleanPipeline, NearPartsBesideAFarOneKeepTheirSurface)
{
    TempDir dir;
    const std::string near = "sphere { <0,0,0>, 0.125 } sphere { <0.02,0,0>, 0.125 }";
    dir.write("near.pov", "union { " + near + " }");
    dir.write("far.pov", "union { " + near + " sphere { <0,1e14,0>, 0.125 } }");
    Mesh alone, mesh;
    ASSERT_TRUE(convert(dir.file("near.pov"), true, alone));
    ASSERT_TRUE(convert(dir.file("far.pov"), true, mesh));
    Mesh kept;
    for (const Triangle& t : mesh)
        if (std::fabs(t.a.y) < 1 && std::fabs(t.b.y) < 1 && std::fabs(t.c.y) < 1)
            kept.push_back(t);
    const double volume = meshVolume(triangleMesh(alone));
    ASSERT_GT(volume, 0.0);
    EXPECT_NEAR(meshVolume(triangleMesh(kept)), volume, 1e-6 * volume);
}

TEST(CleanPipeline, AnEmptyResultGivesAnEmptyMesh)
{
    TempDir dir;
    dir.write("apart.pov", "intersection { box { <0,0,0>, <1,1,1> } box { <5,0,0>, <6,1,1> } }");
    Mesh mesh(3);
    ASSERT_TRUE(convert(dir.file("apart.pov"), true, mesh));
    EXPECT_TRUE(mesh.empty());
    const geometrycheck::ObjFile obj = geometrycheck::readObj(dir.file("apart.obj"));
    ASSERT_TRUE(obj.readable);
    EXPECT_TRUE(obj.faces.empty());
}

} // namespace
