/*
 * Measures time as differences between readings of a replaceable clock function.
 */
#include "util/stopwatch.h"

#include <ostream>

#include "util/platform.h"

// clock_ is declared before start_, so it is set by the time start_ reads through it.
Stopwatch::Stopwatch(Clock clock) : clock_(clock ? clock : &platform::milliseconds), start_(clock_()) {}

void Stopwatch::restart()
{
    start_ = clock_();
}

std::int32_t Stopwatch::elapsed() const
{
    return static_cast<std::int32_t>(clock_() - start_);
}

void Stopwatch::report(std::ostream& out, std::string_view label, int width)
{
    // Unsigned subtraction survives a wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    const std::uint32_t ms = clock_() - start_;
    const int length = static_cast<int>(label.size());
    if (width == -1)
        width = length;
    out << label;
    if (length < width - 1)
        out << std::string(static_cast<std::size_t>(width - 1 - length), ' ');
    const float seconds = static_cast<float>(ms) * 0.001f;
    out << " : " << seconds << "s (" << ms << "ms)" << std::endl;
    restart();
}
