// Micro-benchmarks of the tolerance test and the plane side test, the two
// computations made for every vertex at every node of every tree operation.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <vector>

#include "math/mathutil.h"
#include "math/plane.h"
#include "math/vec3.h"

namespace {

constexpr std::size_t COUNT = 4096; // a power of two, so the index wraps with a mask

template <class T>
std::vector<T> nearlyEqualValues(unsigned seed)
{
    // Half of the pairs within the tolerance, half just outside, so the branch
    // cannot be predicted.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> value(-100.0, 100.0);
    std::uniform_real_distribution<double> offset(0.0, 2.0 * math::EPSILON);
    std::vector<T> v(2 * COUNT);
    for (std::size_t i = 0; i < COUNT; ++i) {
        const double a = value(rng);
        v[2 * i] = static_cast<T>(a);
        v[2 * i + 1] = static_cast<T>(a + offset(rng) * (std::abs(a) + 1.0));
    }
    return v;
}

template <class T>
void BM_Eq(benchmark::State& state)
{
    const std::vector<T> v = nearlyEqualValues<T>(7);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(math::eq(v[2 * i], v[2 * i + 1]));
        i = (i + 1) & (COUNT - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Eq<float>)->Name("math::eq/float");
BENCHMARK(BM_Eq<double>)->Name("math::eq/double");

std::vector<Vec3> pointsNearPlane(const Plane& plane, unsigned seed)
{
    // Points on, just off and well off the plane, as a polygon's vertices are.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> coord(-10.0f, 10.0f);
    std::uniform_int_distribution<int> kind(0, 2);
    const float offsets[3] = {0.0f, 5e-6f, 0.5f};
    std::vector<Vec3> points(COUNT);
    const Vec3 n = plane.normal();
    for (Vec3& p : points) {
        Vec3 q(coord(rng), coord(rng), coord(rng));
        q = q - n * static_cast<float>(plane.distance(q)); // onto the plane
        const float off = offsets[kind(rng)];
        p = q + n * (rng() & 1 ? off : -off);
    }
    return points;
}

Plane tiltedPlane()
{
    Plane p;
    p.set(Vec3(1, 2, 3), Vec3(4, -1, 2), Vec3(0, 5, -2));
    return p;
}

void BM_PlaneDistance(benchmark::State& state)
{
    const Plane plane = tiltedPlane();
    const std::vector<Vec3> points = pointsNearPlane(plane, 11);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(plane.distance(points[i]));
        i = (i + 1) & (COUNT - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlaneDistance)->Name("Plane::distance");

void BM_PlaneSide(benchmark::State& state)
{
    const Plane plane = tiltedPlane();
    const std::vector<Vec3> points = pointsNearPlane(plane, 13);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(plane.side(points[i]));
        i = (i + 1) & (COUNT - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlaneSide)->Name("Plane::side");

void BM_PlaneSideSingle(benchmark::State& state)
{
    const Plane plane = tiltedPlane();
    const std::vector<Vec3> points = pointsNearPlane(plane, 13);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(plane.sideSingle(points[i]));
        i = (i + 1) & (COUNT - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlaneSideSingle)->Name("Plane::sideSingle");

// A polygon-sized batch: the sides of 4096 vertices in one pass.
void BM_PlaneSideBatch(benchmark::State& state)
{
    const Plane plane = tiltedPlane();
    const std::vector<Vec3> points = pointsNearPlane(plane, 17);
    for (auto _ : state) {
        int counts[3] = {0, 0, 0};
        for (const Vec3& p : points)
            ++counts[plane.side(p) + 1];
        benchmark::DoNotOptimize(counts);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(points.size()));
}
BENCHMARK(BM_PlaneSideBatch)->Name("Plane::side/batch4096");

} // namespace
