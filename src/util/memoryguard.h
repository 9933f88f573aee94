#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <string>
#include <thread>

// A limit on the memory a run may hold. Without one, a scene whose trees
// outgrow the machine is killed by the kernel, with no message and no word
// of why. The guard watches the resident memory on a thread of its own;
// once it passes the limit, the places that make the bulk of a run's objects
// throw std::bad_alloc at their next call, and no more address space is
// handed out, so the run ends as running out of memory does, with its
// message and no output file.
class MemoryGuard {
public:
    // Watches for limitBytes; 0 watches nothing. With watchMachine it also
    // stops a large run when the machine has almost no memory left, as when
    // other processes took what was free at the start. One guard at a time.
    explicit MemoryGuard(std::uint64_t limitBytes, bool watchMachine = false);
    ~MemoryGuard();
    MemoryGuard(const MemoryGuard&) = delete;
    MemoryGuard& operator=(const MemoryGuard&) = delete;

    // Called where the bulk of a run's objects are made.
    static void check()
    {
        if (reached_.load(std::memory_order_relaxed)) [[unlikely]]
            throw std::bad_alloc();
    }

    // Whether the guard stopped the run, and why, in words for the message.
    static bool limitReached() noexcept { return reached_.load(std::memory_order_acquire); }
    static std::string whyStopped();

private:
    void watch();
    void stop(std::uint64_t mapped, std::uint64_t at, bool machineLow);

    std::uint64_t limit_;
    bool watchMachine_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    // The soft cap on address space before the guard lowered it.
    bool capped_ = false;
    std::uint64_t softCapBefore_ = 0;
    std::thread watcher_;

    static std::atomic<bool> reached_;
    // Set before reached_: the limit, or the memory held when the machine ran low.
    static std::uint64_t stoppedAt_;
    static bool machineLow_;
};

// The memory this process can take before the kernel would have to kill
// something: nine tenths of what the machine (or the control group the
// process runs in, when that is tighter) has free at the start, swap
// included. 0 when none of it can be read.
std::uint64_t defaultMemoryLimit();

// The resident memory of this process in bytes, 0 when it cannot be read.
std::uint64_t residentBytes();

// "512 MiB", "20.6 GiB": a size as people read it.
std::string memorySizeText(std::uint64_t bytes);
