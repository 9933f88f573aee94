#pragma once

#include <atomic>

// A flag for something that happens once, such as a warning given once per
// run, which threads may race for: first() is true for exactly one caller.
// Copies take the current value.
class OnceFlag {
public:
    OnceFlag() noexcept = default;
    explicit OnceFlag(bool set) noexcept : set_(set) {}
    OnceFlag(const OnceFlag& other) noexcept : set_(other.isSet()) {}
    OnceFlag& operator=(const OnceFlag& other) noexcept
    {
        set(other.isSet());
        return *this;
    }

    // Sets the flag; true when it was not set before.
    bool first() noexcept { return !set_.exchange(true, std::memory_order_relaxed); }
    bool isSet() const noexcept { return set_.load(std::memory_order_relaxed); }
    void set(bool value) noexcept { set_.store(value, std::memory_order_relaxed); }

private:
    std::atomic<bool> set_{false};
};
