#pragma once

#include <cstddef>
#include <memory>

#include <tbb/global_control.h>

// Whether work may be spread over threads now: false while the run is held
// to one thread (or the machine has one core). Work that is split gives the
// same result either way; on one thread it runs in the plain order, so that
// counts of live objects come out as they always have.
bool parallelWorkAllowed();

// The stack each thread of the pool gets (reserved address space; only what
// is used is backed by memory), so that recursive work handed to the pool
// can go deep there: 512 MiB, less under a limit on address space.
std::size_t poolStackBytes();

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
