#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>
#include <tbb/task_arena.h>

// Whether work may be spread over threads now: false while the run is held
// to one thread (or the machine has one core). Work that is split gives the
// same result either way; on one thread it runs in the plain order, so that
// counts of live objects come out as they always have.
bool parallelWorkAllowed();

// An exception in one task of a parallel algorithm cancels the others, also
// the algorithms nested in them, which then return with part of their work
// never done. Code that goes on from a nested algorithm calls
// throwIfCancelled() first: in a cancelled task it throws, so that the
// half-made results are never used, and the outer algorithm gives the first
// exception (this one goes no further).
struct ParallelWorkCancelled : std::runtime_error {
    ParallelWorkCancelled() : std::runtime_error("parallel work was cancelled") {}
};
void throwIfCancelled();

// Runs first and second at once, isolated (a thread waiting here takes on
// only work from within them), and throws as throwIfCancelled() does where
// an error elsewhere cut them short.
template <class First, class Second>
void runBothAtOnce(First&& first, Second&& second)
{
    tbb::this_task_arena::isolate([&] { tbb::parallel_invoke(first, second); });
    throwIfCancelled();
}

// Calls work(begin, end) over stretches that together cover [0, count): on
// all cores when the count reaches atLeast and parallel work is allowed
// (isolated, so that a thread waiting here takes on only these stretches),
// else once for the whole. The stretches must not depend on one another.
template <class Work>
void forStretches(std::size_t count, std::size_t atLeast, Work&& work)
{
    if (count >= atLeast && parallelWorkAllowed()) {
        tbb::this_task_arena::isolate([&] {
            tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count),
                              [&](const tbb::blocked_range<std::size_t>& r) { work(r.begin(), r.end()); });
        });
        throwIfCancelled();
    } else {
        work(0, count);
    }
}

// The stack each thread of the pool gets (reserved address space; only what
// is used is backed by memory), so that recursive work handed to the pool
// can go deep there: 512 MiB, less under a limit on address space.
std::size_t poolStackBytes();

// Holds the rest of the process to a number of threads; 0 leaves all cores.
// For a process that converts one scene: lifting a limit after the work lets
// the pool start the threads it was refused, when memory may be short.
void limitThreadsForProcess(int threads);

// Holds the run to a number of threads while it lives; 0 leaves all cores.
class ThreadLimit {
public:
    explicit ThreadLimit(int threads);
    ~ThreadLimit();
    ThreadLimit(const ThreadLimit&) = delete;
    ThreadLimit& operator=(const ThreadLimit&) = delete;

private:
    std::unique_ptr<tbb::global_control> control_;
};
