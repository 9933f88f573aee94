// Space tree construction and merges: the hot paths of a conversion.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "face/convexmeshsplit.h"
#include "face/facelist.h"
#include "face/maximalareasplit.h"
#include "face/primitivefaces.h"
#include "math/bounds.h"
#include "math/matrixpair.h"
#include "face/partition.h"
#include "face/predicate.h"
#include "space/spacesplit.h"
#include "space/spacetree.h"
#include "util/parallelwork.h"

namespace {

FaceListImpl sphereList(int resolution)
{
    FaceListImpl faces;
    sphereFaces(0, faces, 1.0, resolution, resolution, true);
    return faces;
}

SpaceNodePtr sphereAt(float x, float y, float z, double radius, int resolution)
{
    FaceListImpl faces;
    sphereFaces(0, faces, radius, resolution, resolution, true);
    SpaceNodePtr t = SpaceTree::buildConvex(faces);
    SpaceTree::transform(t, MatrixPair::translation(x, y, z));
    return t;
}

void constructSphere(benchmark::State& state)
{
    const FaceListImpl faces = sphereList(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        SpaceNodePtr t = SpaceTree::buildConvex(faces);
        benchmark::DoNotOptimize(t.get());
    }
    state.counters["faces"] = static_cast<double>(faces.size());
}
// Deep trees are built on a helper thread: count the whole process, in real time.
BENCHMARK(constructSphere)->Arg(16)->Arg(128)->Arg(256)->Arg(512)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// The plain construction the chain build replaces, for comparison.
void constructSphereByScan(benchmark::State& state)
{
    const FaceListImpl faces = sphereList(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ConvexMeshSplit strategy;
        SpaceNodePtr t = SpaceTree::constructByScan(faces, strategy, 0);
        benchmark::DoNotOptimize(t.get());
    }
    state.counters["faces"] = static_cast<double>(faces.size());
}
BENCHMARK(constructSphereByScan)->Arg(16)->Arg(64)->Arg(128)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// A tree rebuilt by area from the boundary of overlapping spheres, on one
// thread (argument 1) or all cores (0).
void reconstructSphereRow(benchmark::State& state)
{
    FaceListImpl faces;
    for (int i = 0; i < 16; ++i) {
        FaceListImpl one = sphereList(32);
        one.transform(MatrixPair::translation(1.5f * (i % 8), 0.1f * (i % 3), 1.4f * (i / 8)));
        faces.appendValid(one);
    }
    const ThreadLimit limit(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        MaximalAreaSplit strategy;
        SpaceNodePtr t = SpaceTree::construct(faces, strategy, 0);
        benchmark::DoNotOptimize(t.get());
    }
    state.counters["faces"] = static_cast<double>(faces.size());
}
BENCHMARK(reconstructSphereRow)->Arg(1)->Arg(0)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

void unionOfTwoSpheres(benchmark::State& state)
{
    const SpaceNodePtr a = sphereAt(0, 0, 0, 1.0, 16);
    const SpaceNodePtr b = sphereAt(0.7f, 0.3f, 0.1f, 1.0, 16);
    for (auto _ : state) {
        SpaceNodePtr r = SpaceTree::merge(a, b, SpaceTree::MERGE_UNION);
        benchmark::DoNotOptimize(r.get());
    }
}
BENCHMARK(unionOfTwoSpheres)->Unit(benchmark::kMillisecond);

// A tree whose partitions are mostly faceless is rebuilt from its faces, as
// the CSG groups do between merges.
SpaceNodePtr rebuiltIfSparse(const SpaceNodePtr& t)
{
    if (SpaceTree::emptyPartitionRatio(t) <= 0.5f)
        return t;
    FaceList faces = FaceList::make();
    t->collectFaces(faces.edit(), anyFacePredicate());
    return SpaceTree::buildReconstructed(faces);
}

// The box minus eight spheres at its corners, computed as a difference group
// does: the box intersected with the complement of the spheres' union.
void boxMinusEightSpheres(benchmark::State& state)
{
    const SpaceNodePtr box = SpaceTree::buildConvex(boxFaces(Bounds({-2, -2, -2}, {2, 2, 2}), 0));
    std::vector<SpaceNodePtr> spheres;
    for (int i = 0; i < 8; ++i)
        spheres.push_back(sphereAt(i & 1 ? 2.0f : -2.0f, i & 2 ? 2.0f : -2.0f, i & 4 ? 2.0f : -2.0f, 1.2, 16));
    for (auto _ : state) {
        SpaceNodePtr cutters = spheres[0];
        for (std::size_t i = 1; i < spheres.size(); ++i)
            cutters = rebuiltIfSparse(SpaceTree::merge(cutters, spheres[i], SpaceTree::MERGE_UNION));
        SpaceTree::invert(cutters);
        SpaceNodePtr r = SpaceTree::merge(box, cutters, SpaceTree::MERGE_INTERSECTION);
        benchmark::DoNotOptimize(r.get());
    }
}
BENCHMARK(boxMinusEightSpheres)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

void cutSphereByPlane(benchmark::State& state)
{
    const SpaceNodePtr sphere = sphereAt(0, 0, 0, 1.0, static_cast<int>(state.range(0)));
    const Partition by(Plane(0.6f, 0.0f, 0.8f, -0.1f));
    for (auto _ : state) {
        SpaceSplit s = sphere->splitTree(by);
        benchmark::DoNotOptimize(s.negative.get());
    }
}
BENCHMARK(cutSphereByPlane)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

} // namespace
