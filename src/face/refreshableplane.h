#pragma once

#include <atomic>
#include <cstring>

#include "math/plane.h"

// The stored plane of a partition, which reading its plane refreshes from the
// faces. Tree nodes are shared between threads once built, so the refresh
// may run on several threads at once: the coefficients are atomic, and a
// refresh writes only when the value differs (once per node in practice), so
// a node whose plane is settled is only ever read. On one thread it behaves
// exactly as a plain Plane.
class RefreshablePlane {
public:
    RefreshablePlane() noexcept { store(Plane()); }
    explicit RefreshablePlane(const Plane& p) noexcept { store(p); }
    RefreshablePlane(const RefreshablePlane& other) noexcept { store(other.load()); }
    RefreshablePlane& operator=(const RefreshablePlane& other) noexcept
    {
        store(other.load());
        return *this;
    }

    Plane load() const noexcept
    {
        return Plane(a_.load(std::memory_order_relaxed), b_.load(std::memory_order_relaxed),
                     c_.load(std::memory_order_relaxed), d_.load(std::memory_order_relaxed));
    }

    void store(const Plane& p) noexcept
    {
        a_.store(p.a, std::memory_order_relaxed);
        b_.store(p.b, std::memory_order_relaxed);
        c_.store(p.c, std::memory_order_relaxed);
        d_.store(p.d, std::memory_order_relaxed);
    }

    // Stores p unless the same bits are there already.
    void refresh(const Plane& p) noexcept
    {
        const Plane now = load();
        if (std::memcmp(&now, &p, sizeof(Plane)) != 0)
            store(p);
    }

private:
    std::atomic<float> a_;
    std::atomic<float> b_;
    std::atomic<float> c_;
    std::atomic<float> d_;
};
