#include "util/parallelwork.h"

#include <tbb/global_control.h>

bool parallelWorkAllowed()
{
    // Before the pool starts its threads: every caller of parallel work asks here first.
    static const tbb::global_control stack(tbb::global_control::thread_stack_size, POOL_STACK_BYTES);
    return tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism) > 1;
}

ThreadLimit::ThreadLimit(int threads)
{
    if (threads > 0)
        control_ = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism,
                                                         static_cast<std::size_t>(threads));
}

ThreadLimit::~ThreadLimit() = default;
