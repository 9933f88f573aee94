#include "util/parallelwork.h"

#include <sys/resource.h>

#include <algorithm>

#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/task_group.h>

namespace {

constexpr std::size_t FULL_STACK_BYTES = std::size_t(512) << 20;
constexpr std::size_t LEAST_STACK_BYTES = std::size_t(16) << 20;

// Under a limit on address space (ulimit -v) every pool thread's stack
// reservation counts against it, and a pool thread that cannot be started
// ends the process. The pool's stacks then take at most an eighth of the
// limit, in fewer and smaller stacks, and the rest is left to the work (which
// fails with a clear message when it runs out).
struct PoolShape {
    std::size_t threads;
    std::size_t stackBytes;
};

PoolShape poolShape()
{
    const std::size_t cores = static_cast<std::size_t>(std::max(1, tbb::info::default_concurrency()));
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return {cores, FULL_STACK_BYTES};
    const std::size_t budget = static_cast<std::size_t>(limit.rlim_cur / 8);
    const std::size_t threads = std::clamp<std::size_t>(budget / LEAST_STACK_BYTES, 1, cores);
    return {threads, std::clamp(budget / threads, LEAST_STACK_BYTES, FULL_STACK_BYTES)};
}

const PoolShape& shape()
{
    static const PoolShape s = poolShape();
    return s;
}

struct PoolSettings {
    PoolSettings()
        : stack(tbb::global_control::thread_stack_size, shape().stackBytes),
          threads(tbb::global_control::max_allowed_parallelism, shape().threads)
    {}
    tbb::global_control stack;
    tbb::global_control threads;
};

} // namespace

std::size_t poolStackBytes() { return shape().stackBytes; }

bool parallelWorkAllowed()
{
    // Before the pool starts its threads: every caller of parallel work asks here first.
    static const PoolSettings settings;
    return tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism) > 1;
}

void limitThreadsForProcess(int threads)
{
    if (threads <= 0)
        return;
    // Never destroyed: the limit must outlast the process's last work. The
    // pointer is kept (volatile, so that it is stored) where the leak
    // checker sees it.
    static tbb::global_control* volatile limit = nullptr;
    if (limit == nullptr)
        limit = new tbb::global_control(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(threads));
}

ThreadLimit::ThreadLimit(int threads)
{
    if (threads > 0)
        control_ = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism,
                                                         static_cast<std::size_t>(threads));
}

ThreadLimit::~ThreadLimit() = default;

void throwIfCancelled()
{
    if (tbb::is_current_task_group_canceling())
        throw ParallelWorkCancelled();
}
