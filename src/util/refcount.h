#pragma once

#include <atomic>
#include <cstdint>

// The intrusive count of faces, face lists and tree nodes: the number of
// holders beyond the first, so a fresh object has 0 and belongs to whoever
// created it. Trees share subtrees and faces freely, and builds and merges on
// other threads may take and drop holders of the same object, so the count is
// atomic. Taking a holder needs no ordering (the taker already holds one);
// dropping one orders every earlier use before the delete of the last holder,
// and reading it acquires, so a holder that finds 0 may change the object.
class RefCount {
public:
    RefCount() noexcept = default;
    // A copy is a new object with holders of its own.
    RefCount(const RefCount&) noexcept {}
    RefCount& operator=(const RefCount&) = delete;

    void add() noexcept { n_.fetch_add(1, std::memory_order_relaxed); }
    // True when the caller was the last holder and must destroy the object.
    bool drop() noexcept { return n_.fetch_sub(1, std::memory_order_acq_rel) == 0; }
    // Holders beyond the first: 0 means the reader is the only holder.
    int value() const noexcept { return n_.load(std::memory_order_acquire); }
    bool unshared() const noexcept { return value() == 0; }

private:
    std::atomic<std::int32_t> n_{0};
};
