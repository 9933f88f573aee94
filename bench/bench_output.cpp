// Output speed: writing the OBJ file of a finely tessellated sphere (pooling
// into the indexed mesh and formatting), and reading a sphere tree's boundary back out as faces and
// as triangles.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "face/primitivefaces.h"
#include "mesh/meshbuilder.h"
#include "output/objwriter.h"
#include "output/polygonextraction.h"
#include "space/boundaryextraction.h"
#include "space/spacetree.h"

namespace {

// The second count is half the first, so 64 segments ask sphereFaces for 64 x 32 = 2048 faces, and
// doubling the argument makes four times as many.
FaceList sphere(int segments)
{
    FaceList faces = FaceList::make();
    sphereFaces(0, faces.edit(), 1.0, segments, segments / 2, true);
    return faces;
}

// The process id in the name keeps two runs at the same time from writing over each other's file.
std::string scratchFile()
{
    return (std::filesystem::temp_directory_path() / ("ff_bench_output_" + std::to_string(::getpid()) + ".obj"))
        .string();
}

void BM_WriteObjSphere(benchmark::State& state)
{
    const FaceList faces = sphere(static_cast<int>(state.range(0)));
    const std::string path = scratchFile();
    const ObjWriteOptions options{true, true, true, false, false};
    // The sphere is tessellated before the loop, but pooling into the indexed mesh happens inside
    // it, so its cost counts with the writing.
    for (auto _ : state)
        writeObjFile(path, options, buildIndexedMesh(faces));
    state.counters["faces"] = static_cast<double>(faces->size());
    // The size must be read before the file is removed below; file_size throws for a missing file.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(faces->size()));
    std::filesystem::remove(path);
}
BENCHMARK(BM_WriteObjSphere)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_ExtractSphereTree(benchmark::State& state)
{
    const SpaceNodePtr tree = SpaceTree::buildConvex(sphere(static_cast<int>(state.range(0))));
    // Declared outside the loop because the list it is taken from dies with each round, while the
    // counters need the number afterwards.
    std::size_t faces = 0;
    for (auto _ : state) {
        const FaceList list = collectBoundaryFaces(tree);
        Mesh mesh;
        appendTreeToMesh(tree, mesh);
        faces = list->size();
        benchmark::DoNotOptimize(mesh.data());
    }
    state.counters["faces"] = static_cast<double>(faces);
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(faces));
}
BENCHMARK(BM_ExtractSphereTree)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);

} // namespace
