#pragma once

#include <cstdint>
#include <iosfwd>

// Milliseconds spent in each phase of building a scene's tree. One record is
// created (all zero) by the conversion and passed by pointer to every build.
struct CsgTime {
    int32_t mergeMs = 0;
    int32_t meshingMs = 0;
    int32_t inversionMs = 0;
    int32_t constructionMs = 0;
    int32_t reconstructionMs = 0; // nothing adds to it; reported as 0
    int32_t transformMs = 0;

    // Prints the "CSG Time(s)" report: an empty line, the title, six labelled
    // lines in seconds, a rule and the total.
    void report(std::ostream& out) const;
};

// Adds ms to *counter of a record that may be absent (times null).
namespace CsgTimes {
inline void add(CsgTime* times, int32_t CsgTime::*counter, int32_t ms)
{
    if (times)
        times->*counter += ms;
}
} // namespace CsgTimes
