#include "util/parallelwork.h"

#include <tbb/global_control.h>

bool parallelWorkAllowed()
{
    return tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism) > 1;
}

ThreadLimit::ThreadLimit(int threads)
{
    if (threads > 0)
        control_ = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism,
                                                         static_cast<std::size_t>(threads));
}

ThreadLimit::~ThreadLimit() = default;
