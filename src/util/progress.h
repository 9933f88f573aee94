#pragma once

// Progress of a long conversion. The conversion holds a ProgressCounter and
// tells it the phase and each object done; the counter passes (phase, done,
// total) on to a Progress sink, which decides whether and how to show it. A
// counter without a sink costs one atomic increment per object. Counters and
// sinks may be called from several threads at once.

#include <atomic>
#include <cstddef>

class Progress {
public:
    virtual ~Progress() = default;
    // phase is a string literal; total is 0 when unknown.
    virtual void report(const char* phase, std::size_t done, std::size_t total) = 0;
    // The work is over; whatever is shown goes away.
    virtual void finish() {}
};

class ProgressCounter {
public:
    explicit ProgressCounter(Progress* sink = nullptr) : sink_(sink) {}

    // A new phase of `total` steps, none done yet.
    void begin(const char* phase, std::size_t total)
    {
        total_ = total;
        done_ = 0;
        enter(phase);
    }

    // The phase changes; the count goes on.
    void enter(const char* phase)
    {
        if (sink_)
            sink_->report(phase, done_.load(), total_.load());
    }

    // One more step done, in that phase. The count never shows more than
    // the total.
    void step(const char* phase)
    {
        const std::size_t done = ++done_;
        if (sink_) {
            const std::size_t total = total_.load();
            sink_->report(phase, total > 0 && done > total ? total : done, total);
        }
    }

    std::size_t done() const { return done_.load(); }

private:
    Progress* sink_;
    std::atomic<std::size_t> done_{0};
    std::atomic<std::size_t> total_{0};
};
