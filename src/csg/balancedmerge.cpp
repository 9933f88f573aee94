// Balanced merging. Folding n children from the left makes every merge carry
// the fragments of all the solids before it; merging neighbours in pairs,
// round after round, keeps both sides of each merge about the same size, and
// the merges of a round touch disjoint trees, so they run side by side.

#include "csg/balancedmerge.h"

#include <atomic>
#include <exception>

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "csg/csgutil.h"
#include "util/parallelwork.h"
#include "util/stopwatch.h"

namespace {

void addTimes(CsgTime* total, const CsgTime& part)
{
    if (total == nullptr)
        return;
    total->mergeMs += part.mergeMs;
    total->meshingMs += part.meshingMs;
    total->inversionMs += part.inversionMs;
    total->constructionMs += part.constructionMs;
    total->reconstructionMs += part.reconstructionMs;
    total->transformMs += part.transformMs;
}

} // namespace

void forEachInParallel(std::size_t count, const BuildRun& run, const std::function<void(std::size_t, const BuildRun&)>& job)
{
    std::vector<CsgTime> times(count);
    // The error given is the first job's that fails, as it would be one job
    // after another; jobs after a failed one are not started.
    std::vector<std::exception_ptr> errors(count);
    std::atomic<std::size_t> firstFailed{count};
    // Isolated: a thread waiting here for its jobs runs only these jobs, never
    // an outer one that would wait for a tree cache this thread holds locked.
    tbb::this_task_arena::isolate([&] {
        tbb::parallel_for(std::size_t(0), count, [&](std::size_t i) {
            if (i > firstFailed.load(std::memory_order_relaxed))
                return;
            try {
                job(i, run.withTimes(&times[i]));
            } catch (...) {
                errors[i] = std::current_exception();
                std::size_t failed = firstFailed.load(std::memory_order_relaxed);
                while (i < failed &&
                       !firstFailed.compare_exchange_weak(failed, i, std::memory_order_relaxed)) {
                }
            }
        });
    });
    for (const std::exception_ptr& e : errors)
        if (e)
            std::rethrow_exception(e);
    throwIfCancelled();
    for (const CsgTime& t : times)
        addTimes(run.times(), t);
}

SpaceNodePtr mergeBalanced(std::vector<SpaceNodePtr> trees, std::int32_t type, const BuildRun& run)
{
    if (trees.empty())
        return SpaceNodePtr();
    while (trees.size() > 1) {
        std::vector<SpaceNodePtr> next((trees.size() + 1) / 2);
        forEachInParallel(trees.size() / 2, run, [&](std::size_t i, const BuildRun& task) {
            Stopwatch watch;
            SpaceNodePtr merged = CsgUtil::mergeByType(type, trees[2 * i], trees[2 * i + 1], task.log());
            CsgTimes::add(task.times(), &CsgTime::mergeMs, watch.elapsed());
            task.step("merging");
            if (CsgUtil::needsRebuild(merged)) {
                watch.restart();
                merged = CsgUtil::reconstruct(merged);
                CsgTimes::add(task.times(), &CsgTime::constructionMs, watch.elapsed());
            }
            next[i] = std::move(merged);
        });
        if (trees.size() % 2 == 1)
            next.back() = std::move(trees.back());
        // A merge that comes out missing ends the group, as in the default fold.
        for (const SpaceNodePtr& t : next)
            if (!t)
                return SpaceNodePtr();
        trees.swap(next);
    }
    return trees[0];
}
