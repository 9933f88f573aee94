// The progress counter and the terminal line: what a sink is told, the line's
// text, drawing over a longer line and erasing at the end.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "util/progressline.h"

namespace {

struct Recorder : Progress {
    std::vector<std::string> reports;
    void report(const char* phase, std::size_t done, std::size_t total) override
    {
        reports.push_back(std::string(phase) + " " + std::to_string(done) + "/" + std::to_string(total));
    }
};

TEST(Progress, CounterTellsTheSinkPhaseDoneAndTotal)
{
    Recorder r;
    ProgressCounter counter(&r);
    counter.begin("parsing", 0);
    counter.begin("building", 2);
    counter.step("building");
    counter.enter("merging");
    counter.step("building");
    counter.step("building"); // one more than counted: shown as the total
    EXPECT_EQ(r.reports, (std::vector<std::string>{"parsing 0/0", "building 0/2", "building 1/2",
                                                   "merging 1/2", "building 2/2", "building 2/2"}));
    EXPECT_EQ(counter.done(), 3u);

    ProgressCounter silent;
    silent.step("building");
    EXPECT_EQ(silent.done(), 1u);
}

TEST(Progress, LineText)
{
    EXPECT_EQ(progressText("merging", 12, 40, 3.44), "merging  12/40 steps  3.4s");
    EXPECT_EQ(progressText("parsing", 0, 0, 1.06), "parsing  1.1s");
}

std::string contents(std::FILE* f)
{
    std::fflush(f);
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;)
        text += char(c);
    return text;
}

TEST(Progress, LineDrawsOverItselfAndIsErasedAtTheEnd)
{
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    {
        ProgressLine line(f, false);
        line.redraw(0.5); // nothing reported yet
        EXPECT_EQ(contents(f), "");
        line.report("building", 120, 400);
        line.redraw(12.0);
        line.report("merging", 7, 400);
        line.redraw(12.25);
        line.finish();
        line.report("building", 8, 400);
        line.redraw(13.0);
    }
    const std::string first = "building  120/400 steps  12.0s";
    const std::string second = "merging  7/400 steps  12.2s";
    EXPECT_EQ(contents(f), "\r" + first + "\r" + second + std::string(first.size() - second.size(), ' ') +
                               "\r" + std::string(second.size(), ' ') + "\r");
    std::fclose(f);
}

TEST(Progress, LineThatNeverDrewLeavesNothing)
{
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    {
        // The ticker waits out its delay before the first line; the line
        // is finished long before.
        ProgressLine line(f, true, std::chrono::hours(1));
        line.report("building", 1, 2);
    }
    EXPECT_EQ(contents(f), "");
    std::fclose(f);
}

} // namespace
