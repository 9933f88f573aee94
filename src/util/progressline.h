#pragma once

// A Progress sink that shows one updating line on a terminal stream, such as
// "merging  12/40 steps  3.4s" (a step is an object built or merged).
// Nothing appears during the first second, so short runs print nothing;
// after that a ticker thread redraws the line a few times a second, so the
// elapsed time runs on during one long step. The line is erased when the
// sink is finished or destroyed.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "util/progress.h"

// The line's text for a phase, a count (total 0: no count) and the elapsed
// seconds.
std::string progressText(const char* phase, std::size_t done, std::size_t total, double seconds);

class ProgressLine : public Progress {
public:
    // With ticking off, nothing is drawn but by redraw() (for tests).
    explicit ProgressLine(std::FILE* stream, bool ticking = true,
                          std::chrono::milliseconds delay = std::chrono::seconds(1));
    ~ProgressLine() override;
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void report(const char* phase, std::size_t done, std::size_t total) override;

    // Draws the line with that elapsed time over what was drawn before.
    void redraw(double seconds);

    // Stops the ticker and erases the line. Later reports show nothing.
    void finish() override;

private:
    void tick();

    std::FILE* stream_;
    std::chrono::milliseconds delay_;
    std::chrono::steady_clock::time_point start_;
    std::mutex mutex_;
    std::condition_variable wake_;
    const char* phase_ = nullptr;
    std::size_t done_ = 0, total_ = 0;
    std::size_t drawnWidth_ = 0;
    bool finished_ = false;
    std::thread ticker_;
};
