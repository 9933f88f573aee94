#pragma once

#include <cstdint>
#include <iosfwd>
#include <string_view>

// Millisecond stopwatch over a 32-bit wrapping clock.
class Stopwatch {
public:
    using Clock = std::uint32_t (*)();

    // Reads the clock. A different clock may be given (tests use a fake one).
    explicit Stopwatch(Clock clock = nullptr);

    // Reads the clock again.
    void restart();

    // Milliseconds since the last reading, taken modulo 2^32.
    std::int32_t elapsed() const;

    // Writes "<label><padding> : <s>s (<ms>ms)" and a newline, flushes, and
    // restarts. The label is padded with blanks to width - 1 characters; a
    // width of -1 means no padding.
    void report(std::ostream& out, std::string_view label, int width = -1);

private:
    Clock clock_;
    std::uint32_t start_;
};
