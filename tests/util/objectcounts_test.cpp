/*
 * Checks the per-name object counters: current number, extremes, totals, and the report made from
 * them. A counter can be reached by its name or through a reference from ObjectCounts::counter,
 * and both ways must feed one record. Counts last for the whole process, so each test uses names
 * of its own.
 */
#include "util/objectcounts.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(ObjectCounts, TracksCurrentExtremesAndTotals)
{
    for (int i = 0; i < 10; ++i)
        ObjectCounts::created("TestWidget");
    for (int i = 0; i < 10; ++i)
        ObjectCounts::destroyed("TestWidget");
    ObjectCounter c = ObjectCounts::counts("TestWidget");
    EXPECT_EQ(c.cur, 0);
    EXPECT_EQ(c.max, 10);
    EXPECT_EQ(c.min, 0);
    EXPECT_EQ(c.alo, 10);
    EXPECT_EQ(c.des, 10);

    // Destroying first takes the current number from 0 to -1, which becomes the new minimum; the
    // maximum stays at 10 and both totals rise to 11.
    ObjectCounts::destroyed("TestWidget");
    ObjectCounts::created("TestWidget");
    c = ObjectCounts::counts("TestWidget");
    EXPECT_EQ(c.cur, 0);
    EXPECT_EQ(c.min, -1);
    EXPECT_EQ(c.max, 10);
    EXPECT_EQ(c.alo, 11);
    EXPECT_EQ(c.des, 11);
}

TEST(ObjectCounts, CachedCounterIsTheNamedRecord)
{
    LiveObjectCounter& counter = ObjectCounts::counter("TestCached");
    // The current number goes 1, 2, 1 across the two ways of counting, hence a maximum of 2.
    ObjectCounts::created(counter);
    ObjectCounts::created("TestCached");
    ObjectCounts::destroyed(counter);
    const ObjectCounter c = ObjectCounts::counts("TestCached");
    EXPECT_EQ(c.cur, 1);
    EXPECT_EQ(c.max, 2);
    EXPECT_EQ(c.alo, 2);
    EXPECT_EQ(c.des, 1);
    EXPECT_EQ(&counter, &ObjectCounts::counter("TestCached"));
}

TEST(ObjectCounts, ThreadsCountingTogetherLoseNothing)
{
    constexpr int threads = 8;
    constexpr int objects = 20000;
    LiveObjectCounter& counter = ObjectCounts::counter("TestThreaded");
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&counter, t] {
            for (int i = 0; i < objects; ++i) {
                // Even threads use the cached reference and odd ones the name, so both ways run
                // against each other on the same record.
                if (t % 2 == 0) {
                    ObjectCounts::created(counter);
                } else {
                    ObjectCounts::created("TestThreaded");
                }
            }
            for (int i = 0; i < objects; ++i)
                ObjectCounts::destroyed(counter);
        });
    for (std::thread& t : pool)
        t.join();
    // Read only after all threads have joined, so the totals must be exactly 8 times 20000, or
    // 160000.
    const ObjectCounter c = ObjectCounts::counts("TestThreaded");
    EXPECT_EQ(c.cur, 0);
    EXPECT_EQ(c.alo, threads * objects);
    EXPECT_EQ(c.des, threads * objects);
    EXPECT_GE(c.max, objects); // each thread alone reaches this many
    EXPECT_LE(c.max, threads * objects);
    // Each thread creates all its objects before it destroys one, so the number cannot drop below
    // 0 in any interleaving.
    EXPECT_EQ(c.min, 0);
}

TEST(ObjectCounts, ReportListsCountedNamesInByteOrder)
{
    ObjectCounts::created("ZReport");
    ObjectCounts::created("ZReport");
    ObjectCounts::destroyed("ZReport");
    ObjectCounts::created("aReport"); // lower case sorts after every upper-case name
    // Longer than the name column, and expected in full rather than cut.
    ObjectCounts::created("AVeryLongClassNameThatOverflows");
    // Asking for an unknown name gives zeros and, as checked below, must not add it to the report.
    const ObjectCounter never = ObjectCounts::counts("NeverCounted");
    EXPECT_EQ(never.cur + never.max + never.min + never.alo + never.des, 0);

    const std::string report = objectCountReport();
    const std::string z = "         ZReport : cur      1 max      2 alo      2 des      1\n";
    const std::string a = "         aReport : cur      1 max      1 alo      1 des      0\n";
    const std::string longName = "AVeryLongClassNameThatOverflows : cur      1 max      1 alo      1 des      0\n";
    const std::size_t zAt = report.find(z);
    const std::size_t aAt = report.find(a);
    const std::size_t longAt = report.find(longName);
    ASSERT_NE(zAt, std::string::npos) << report;
    ASSERT_NE(aAt, std::string::npos) << report;
    ASSERT_NE(longAt, std::string::npos) << report;
    // Upper case sorts before lower case in byte order, so the order is A, Z, a.
    EXPECT_LT(longAt, zAt);
    EXPECT_LT(zAt, aAt);
    EXPECT_EQ(report.find("NeverCounted"), std::string::npos);
    EXPECT_EQ(report.back(), '\n');
    EXPECT_EQ(report, ObjectCounts::report(true));
}

TEST(ObjectCounts, ReportWithCountingOff)
{
    EXPECT_EQ(ObjectCounts::report(false), "Object counting not enabled.");
}

} // namespace
