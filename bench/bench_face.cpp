// Hot paths of the face layer: classifying and cutting one polygon, and the
// four-way split of a list of a thousand faces and of forty thousand (split
// in blocks on the pool's threads).

#include <benchmark/benchmark.h>

#include "face/facelist.h"
#include "face/primitivefaces.h"

namespace {

// A 16-sided disc in the plane y = 0.
Face disc()
{
    return discFace(0, 1.0, 16, 0.0, true);
}

// 40 x 25 = 1000 faces of a sphere of radius 1.
FaceList sphere1000()
{
    FaceList list = FaceList::make();
    sphereFaces(0, list.edit(), 1.0, 40, 25, true);
    return list;
}

// 200 x 200 = 40000 faces of a sphere of radius 1.
FaceList sphere40000()
{
    FaceList list = FaceList::make();
    sphereFaces(0, list.edit(), 1.0, 200, 200, true);
    return list;
}

const Plane ACROSS(1, 0, 0, -0.1f); // cuts the disc and the sphere
const Plane BESIDE(1, 0, 0, -5.0f); // misses both

void BM_FaceClassify(benchmark::State& state)
{
    const Face f = disc();
    for (auto _ : state)
        benchmark::DoNotOptimize(f->classify(ACROSS));
}
BENCHMARK(BM_FaceClassify);

void BM_FaceClassifyMiss(benchmark::State& state)
{
    const Face f = disc();
    for (auto _ : state)
        benchmark::DoNotOptimize(f->classify(BESIDE));
}
BENCHMARK(BM_FaceClassifyMiss);

void BM_FacePlaneside(benchmark::State& state)
{
    const Face f = disc();
    for (auto _ : state)
        benchmark::DoNotOptimize(f->planeside(ACROSS));
}
BENCHMARK(BM_FacePlaneside);

void BM_FaceSplit(benchmark::State& state)
{
    const Face f = disc();
    for (auto _ : state) {
        math::Sign side = math::ZERO;
        Face first;
        Face second = f->split(ACROSS, side, first);
        benchmark::DoNotOptimize(second.get());
    }
}
BENCHMARK(BM_FaceSplit);

void BM_FaceSplitMiss(benchmark::State& state)
{
    const Face f = disc();
    for (auto _ : state) {
        math::Sign side = math::ZERO;
        Face first;
        Face second = f->split(BESIDE, side, first);
        benchmark::DoNotOptimize(second.get());
    }
}
BENCHMARK(BM_FaceSplitMiss);

void splitList(benchmark::State& state, const Plane& plane, const FaceList& list)
{
    FaceListImpl negative, positive, parallel, opposite;
    int cut = 0;
    for (auto _ : state) {
        cut = list->splitByPlane(plane, negative, positive, parallel, opposite);
        benchmark::DoNotOptimize(cut);
    }
    state.counters["cut"] = cut;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(list->size()));
}

void BM_SplitByPlane1000(benchmark::State& state)
{
    splitList(state, ACROSS, sphere1000());
}
BENCHMARK(BM_SplitByPlane1000);

void BM_SplitByPlane1000Miss(benchmark::State& state)
{
    splitList(state, BESIDE, sphere1000());
}
BENCHMARK(BM_SplitByPlane1000Miss);

void BM_SplitByPlane40000(benchmark::State& state)
{
    splitList(state, ACROSS, sphere40000());
}
BENCHMARK(BM_SplitByPlane40000)->UseRealTime();

void BM_SplitByPlane40000Miss(benchmark::State& state)
{
    splitList(state, BESIDE, sphere40000());
}
BENCHMARK(BM_SplitByPlane40000Miss)->UseRealTime();

} // namespace
