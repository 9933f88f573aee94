// Jobs run side by side still fail as one after another would: with the
// error of the first job that fails, whichever thread fails first.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "csg/balancedmerge.h"
#include "csg/buildrun.h"

TEST(ForEachInParallel, GivesTheErrorOfTheFirstJobThatFails)
{
    constexpr std::size_t JOBS = 200;
    for (int round = 0; round < 5; ++round) {
        std::vector<std::atomic<bool>> ran(JOBS);
        std::string error;
        try {
            forEachInParallel(JOBS, BuildRun(), [&](std::size_t i, const BuildRun&) {
                ran[i] = true;
                if (i == 37) {
                    // Later jobs on other threads fail first.
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    throw std::runtime_error("job 37");
                }
                if (i == 150 || i == 190)
                    throw std::runtime_error("job " + std::to_string(i));
            });
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        EXPECT_EQ(error, "job 37") << "round " << round;
        for (std::size_t i = 0; i < 37; ++i)
            EXPECT_TRUE(ran[i]) << i;
    }
}
