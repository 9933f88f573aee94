/*
 * Keeps the latest reported state under one mutex and lets a ticker thread draw it. report() only
 * stores values, so the working threads never wait for a timer; redraw() does the formatting and
 * writing. finish() sets the flag that ends both drawing and ticking, and the destructor calls it
 * too.
 */
#include "util/progressline.h"

std::string progressText(const char* phase, std::size_t done, std::size_t total, double seconds)
{
    // snprintf cuts a longer text to 159 characters and still ends it with a null.
    char text[160];
    if (total > 0)
        std::snprintf(text, sizeof text, "%s  %zu/%zu steps  %.1fs", phase ? phase : "", done, total,
                      seconds);
    else
        std::snprintf(text, sizeof text, "%s  %.1fs", phase ? phase : "", seconds);
    return text;
}

ProgressLine::ProgressLine(std::FILE* stream, bool ticking, std::chrono::milliseconds delay)
    : stream_(stream), delay_(delay), start_(std::chrono::steady_clock::now())
{
    if (ticking)
        ticker_ = std::thread([this] { tick(); });
}

ProgressLine::~ProgressLine() { finish(); }

void ProgressLine::report(const char* phase, std::size_t done, std::size_t total)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    phase_ = phase;
    done_ = done;
    total_ = total;
}

void ProgressLine::redraw(double seconds)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (finished_ || !phase_)
        return;
    std::string line = progressText(phase_, done_, total_, seconds);
    const std::size_t width = line.size();
    // Blanks over whatever the last, longer line left.
    if (drawnWidth_ > width)
        line.append(drawnWidth_ - width, ' ');
    std::fprintf(stream_, "\r%s", line.c_str());
    std::fflush(stream_);
    drawnWidth_ = width;
}

void ProgressLine::finish()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (finished_)
            return;
        finished_ = true;
        if (drawnWidth_ > 0) {
            std::fprintf(stream_, "\r%s\r", std::string(drawnWidth_, ' ').c_str());
            std::fflush(stream_);
        }
    }
    // Notified and joined after the lock is released, because the ticker must take the mutex again
    // to see the flag and leave.
    wake_.notify_all();
    if (ticker_.joinable())
        ticker_.join();
}

void ProgressLine::tick()
{
    using namespace std::chrono;
    std::unique_lock<std::mutex> lock(mutex_);
    if (wake_.wait_for(lock, delay_, [this] { return finished_; }))
        return;
    while (!finished_) {
        // redraw() locks the same non-recursive mutex, so holding it here would deadlock.
        lock.unlock();
        redraw(duration<double>(steady_clock::now() - start_).count());
        lock.lock();
        wake_.wait_for(lock, milliseconds(200), [this] { return finished_; });
    }
}
