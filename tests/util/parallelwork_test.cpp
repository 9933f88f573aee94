// An exception in one task cancels the algorithms nested in its siblings,
// which then return with work skipped: throwIfCancelled stops such a task
// from going on with the half-made results, and the outer algorithm still
// gives the first exception.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

#include <tbb/parallel_invoke.h>

#include "util/parallelwork.h"

TEST(ParallelWork, ANestedAlgorithmCutShortByASiblingsErrorIsNotGoneOnFrom)
{
    if (!parallelWorkAllowed())
        GTEST_SKIP() << "one core";
    for (int round = 0; round < 5; ++round) {
        constexpr int STEPS = 1000;
        std::atomic<int> done{0};
        std::atomic<bool> wentOn{false};
        std::atomic<bool> started{false};
        bool gotBadAlloc = false;
        try {
            tbb::parallel_invoke(
                [&] {
                    // Fails once the sibling's nested loop is under way.
                    while (!started)
                        std::this_thread::yield();
                    throw std::bad_alloc();
                },
                [&] {
                    tbb::parallel_for(0, STEPS, [&](int) {
                        started = true;
                        std::this_thread::sleep_for(std::chrono::microseconds(200));
                        ++done;
                    });
                    throwIfCancelled();
                    wentOn = true; // with every step done
                });
        } catch (const std::bad_alloc&) {
            gotBadAlloc = true;
        }
        EXPECT_TRUE(gotBadAlloc) << round;
        // The loop was cut short, and the task did not go on as if complete.
        EXPECT_LT(done.load(), STEPS) << round;
        EXPECT_FALSE(wentOn) << round;
    }
}

TEST(ParallelWork, WorkThatNoErrorCancelledGoesOn)
{
    EXPECT_NO_THROW(throwIfCancelled());
    std::atomic<int> done{0};
    EXPECT_NO_THROW(tbb::parallel_invoke([] {},
                                         [&] {
                                             tbb::parallel_for(0, 100, [&](int) { ++done; });
                                             throwIfCancelled();
                                         }));
    EXPECT_EQ(done.load(), 100);
}
