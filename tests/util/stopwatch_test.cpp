/*
 * Tests Stopwatch mostly on a clock that stands still until a test moves it. Such a test sets the
 * shared fakeNow, builds a watch on fakeClock, then changes fakeNow to let time pass, so the
 * expected text is exact. The last test uses the default clock instead and can only bound the
 * reading.
 */
#include "util/stopwatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

namespace {

std::uint32_t fakeNow = 0;
std::uint32_t fakeClock()
{
    return fakeNow;
}

// The report line of a stopwatch started at 1000 and read at 1000 + ms.
std::string reportAfter(std::uint32_t ms, const std::string& label, int width)
{
    fakeNow = 1000;
    // The start must be set before the watch is built, because the expected times count from 1000.
    Stopwatch watch(&fakeClock);
    fakeNow = 1000 + ms;
    std::ostringstream out;
    watch.report(out, label, width);
    return out.str();
}

TEST(Stopwatch, ReportPadsTheLabelToWidthMinusOne)
{
    struct Case {
        std::string label;
        int width;
        std::string padded;
    };
    // Width 30 pads to 29 characters, so this 17-character label gets 12 spaces. A label is never
    // cut, and -1 adds no padding.
    const Case cases[] = {
        {"read elapsed time", -1, "read elapsed time"},
        {"read elapsed time", 30, "read elapsed time" + std::string(12, ' ')},
        {"read elapsed time", 18, "read elapsed time"}, // already width - 1 long
        {"read elapsed time", 19, "read elapsed time "},
        {"read elapsed time", 5, "read elapsed time"},  // longer than width: as is
        {"", 4, "   "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reportAfter(1750, c.label, c.width), c.padded + " : 1.75s (1750ms)\n")
            << c.label << " / " << c.width;
}

TEST(Stopwatch, ReportPrintsSecondsInSixSignificantDigits)
{
    // 1234567 ms is 1234.567 s, which six digits round to 1234.57, while the bracketed count stays
    // exact.
    const struct {
        std::uint32_t ms;
        const char* text;
    } cases[] = {
        {0, "t : 0s (0ms)\n"},
        {250, "t : 0.25s (250ms)\n"},
        {1750, "t : 1.75s (1750ms)\n"},
        {1234567, "t : 1234.57s (1234567ms)\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reportAfter(c.ms, "t", -1), c.text);
}

TEST(Stopwatch, ReportRestartsAndElapsedFollowsTheClock)
{
    fakeNow = 500;
    Stopwatch watch(&fakeClock);
    fakeNow = 620;
    EXPECT_EQ(watch.elapsed(), 120);
    std::ostringstream out;
    watch.report(out, "a", -1);
    // The report at 620 became the new start, so the one at 650 shows 30 ms, not 150.
    EXPECT_EQ(watch.elapsed(), 0);
    fakeNow = 650;
    watch.report(out, "b", -1);
    EXPECT_EQ(out.str(), "a : 0.12s (120ms)\nb : 0.03s (30ms)\n");
    fakeNow = 700;
    watch.restart();
    fakeNow = 705;
    EXPECT_EQ(watch.elapsed(), 5);
}

TEST(Stopwatch, DifferencesWrapModulo32Bits)
{
    fakeNow = 0xFFFFFF00u;
    Stopwatch watch(&fakeClock);
    fakeNow = 0x100u;
    // 0x100 ticks up to the wrap and 0x100 after it make 0x200, or 512.
    EXPECT_EQ(watch.elapsed(), 512);
    std::ostringstream out;
    watch.report(out, "w", -1);
    EXPECT_EQ(out.str(), "w : 0.512s (512ms)\n");
}

TEST(Stopwatch, RealClockDoesNotRunBackwards)
{
    Stopwatch watch;
    EXPECT_GE(watch.elapsed(), 0);
}

} // namespace
