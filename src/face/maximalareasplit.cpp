// The largest area weight of the list, found in one pass: in blocks on the
// pool's threads for a long list, where each block keeps its first largest
// face and the blocks are compared in order, so the tie rule holds.
#include "face/maximalareasplit.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_reduce.h>

#include "util/assertion.h"
#include "util/parallelwork.h"

namespace {

constexpr std::size_t PARALLEL_SCAN_FACES = 16384;
constexpr std::size_t BLOCK_FACES = 4096;
constexpr std::size_t PREFETCH_AHEAD = 8;

// The first face of [begin, end) whose weight beats every one before it and
// max; none (index end) when no weight is above max.
struct Largest {
    std::size_t index;
    float weight;
};

Largest largestIn(const FaceListImpl& f, std::size_t begin, std::size_t end)
{
    Largest best{end, 0.0f};
    for (std::size_t i = begin; i < end; ++i) {
        if (i + PREFETCH_AHEAD < end)
            __builtin_prefetch(f[i + PREFETCH_AHEAD].get());
        const float w = f[i]->areaWeight();
        if (w > best.weight) {
            best.weight = w;
            best.index = i;
        }
    }
    return best;
}

} // namespace

Plane MaximalAreaSplit::getSplitter(const FaceListImpl& f, int /*depth*/)
{
    FF_ASSERT(!f.empty(), "MaximalAreaSplit::getSplitter(): face list is empty.");
    const std::size_t n = f.size();
    Largest best{n, 0.0f};
    if (n >= PARALLEL_SCAN_FACES && parallelWorkAllowed()) {
        // The larger weight wins, and on a tie the earlier face, as in the
        // single pass; "none" has weight 0 and index n.
        const auto join = [](const Largest& a, const Largest& b) {
            return b.weight > a.weight || (b.weight == a.weight && b.index < a.index) ? b : a;
        };
        best = tbb::parallel_reduce(
            tbb::blocked_range<std::size_t>(0, n, BLOCK_FACES), Largest{n, 0.0f},
            [&](const tbb::blocked_range<std::size_t>& range, Largest sofar) {
                const Largest here = largestIn(f, range.begin(), range.end());
                return here.index < range.end() ? join(sofar, here) : sofar;
            },
            join);
    } else {
        best = largestIn(f, 0, n);
    }
    return (best.index < n ? f[best.index] : f.front())->plane();
}
