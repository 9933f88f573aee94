// Default against clean conversion, per scene (unions of overlapping spheres
// in rows, a box drilled along three axes, a box cut by a fine sphere, spheres
// on a large plate): the
// whole conversion from scene text to indexed mesh, with the triangles and
// the edges used in one direction only (open edges) of each result.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "clean/cleansurface.h"
#include "io/conversion.h"
#include "mesh/meshbuilder.h"
#include "mesh/meshmeasures.h"

namespace {

std::string unionOfSpheres(int n)
{
    std::ostringstream text;
    text << "union {\n";
    for (int i = 0; i < n; ++i)
        text << "sphere { <" << 1.5 * (i % 8) << ", " << 0.1 * ((i % 8 + 2 * (i / 8)) % 3) << ", "
             << 1.5 * (i / 8) + 0.05 * (i % 8) << ">, 1 }\n";
    text << "}\n";
    return text.str();
}

std::string drilledBox(int n)
{
    const double spots[9][2] = {{0, 0}, {-1.2, -1.2}, {1.2, 1.2}, {-1.2, 1.2}, {1.2, -1.2}, {0, -1.2}, {0, 1.2}, {-1.2, 0}, {1.2, 0}};
    std::ostringstream text;
    text << "difference { box { <-2,-2,-2>, <2,2,2> }\n";
    for (int i = 0; i < n; ++i) {
        const int axis = i % 3;
        double lo[3], hi[3];
        lo[axis] = -2.5;
        hi[axis] = 2.5;
        lo[(axis + 1) % 3] = hi[(axis + 1) % 3] = spots[i / 3][0] + 0.05 * axis;
        lo[(axis + 2) % 3] = hi[(axis + 2) % 3] = spots[i / 3][1] + 0.05 * axis;
        text << "cylinder { <" << lo[0] << ", " << lo[1] << ", " << lo[2] << ">, <" << hi[0] << ", " << hi[1] << ", "
             << hi[2] << ">, 0.3 }\n";
    }
    text << "}\n";
    return text.str();
}

std::string boxCutBySphere(int resolution)
{
    std::ostringstream text;
    text << "intersection { box { <-0.71,-0.73,-0.77>, <0.79,0.74,0.72> } sphere { <0,0,0>, 1 " << resolution
         << " } }\n";
    return text.str();
}

// A small model on a large plate: the clean-up's searches must not crowd
// the model's many positions into the few cells of a grid sized by the plate.
std::string spheresOnAPlate(int n)
{
    std::ostringstream text;
    text << "union { box { <-1000,-1,-1000>, <1000,0.5,1000> }\n";
    for (int i = 0; i < n; ++i)
        text << "sphere { <" << 1.5 * (i % 4) << ", 0.2, " << 1.5 * (i / 4) << ">, 1 32 }\n";
    text << "}\n";
    return text.str();
}

std::string sceneFile(int kind, int size)
{
    const std::string text = kind == 0   ? unionOfSpheres(size)
                             : kind == 1 ? drilledBox(size)
                             : kind == 2 ? boxCutBySphere(size)
                                         : spheresOnAPlate(size);
    std::ostringstream name;
    name << "ff_bench_clean_" << ::getpid() << "_" << kind << "_" << size << ".pov";
    const std::string path = (std::filesystem::temp_directory_path() / name.str()).string();
    std::ofstream(path) << text;
    return path;
}

void convert(benchmark::State& state, bool clean)
{
    const std::string path = sceneFile(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    MeshIoOptions options;
    options.clean = clean;
    IndexedMesh mesh;
    for (auto _ : state) {
        std::optional<SceneConversion> conversion = convertScene(path, options);
        mesh = conversionMesh(*conversion, clean);
    }
    std::filesystem::remove(path);
    std::size_t triangles = 0;
    for (std::size_t i = 0; i < mesh.polygonCount(); ++i)
        triangles += mesh.polygon(i).size() >= 3 ? mesh.polygon(i).size() - 2 : 0;
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["open_edges"] = static_cast<double>(checkEdges(mesh).unpaired);
}

void BM_ConvertDefault(benchmark::State& state) { convert(state, false); }
void BM_ConvertClean(benchmark::State& state) { convert(state, true); }

// (kind: 0 union of spheres, 1 drilled box, 2 box cut by a sphere, 3 spheres
// on a large plate; size)
void scenes(benchmark::internal::Benchmark* b)
{
    b->Args({0, 4})->Args({0, 8})->Args({0, 16})->Args({1, 9})->Args({1, 27})->Args({2, 64})->Args({3, 16})->Unit(benchmark::kMillisecond)->Iterations(1);
}

} // namespace

BENCHMARK(BM_ConvertDefault)->Apply(scenes);
BENCHMARK(BM_ConvertClean)->Apply(scenes)->Args({3, 64});
