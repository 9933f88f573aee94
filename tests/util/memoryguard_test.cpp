/*
 * Checks how sizes are written, and that MemoryGuard stops work once the process's resident memory
 * passes its limit, leaves it alone with limit 0, and puts things back when it ends. The limit
 * tests use real memory, so they work relative to residentBytes().
 */
#include "util/memoryguard.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <thread>

TEST(MemoryGuard, SizesReadAsPeopleWriteThem)
{
    // One decimal at most, and none when it is zero: 1536 bytes are 1.5 KiB, 1024 are 1 KiB.
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},
        {1023, "1023 bytes"},
        {1024, "1 KiB"},
        {1536, "1.5 KiB"},
        {std::uint64_t(150) << 20, "150 MiB"},
        {(std::uint64_t(217) << 30) / 10, "21.7 GiB"},
        {std::uint64_t(3) << 40, "3 TiB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(memorySizeText(c.bytes), c.text) << c.bytes;
}

TEST(MemoryGuard, PassingTheLimitMakesTheChecksFailUntilTheGuardEnds)
{
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
    {
        // Leaves 32 MiB of room, which the 96 MiB block below clearly exceeds.
        const MemoryGuard guard(residentBytes() + (std::uint64_t(32) << 20));
        EXPECT_NO_THROW(MemoryGuard::check());
        const std::size_t size = std::size_t(96) << 20;
        const std::unique_ptr<char[]> block(new char[size]);
        // Memory becomes resident only when written to; the allocation alone might not count.
        std::memset(block.get(), 1, size);
        // Waits up to 5 seconds, as the limit need not be noticed at once.
        for (int i = 0; i < 500 && !MemoryGuard::limitReached(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(MemoryGuard::limitReached());
        EXPECT_THROW(MemoryGuard::check(), std::bad_alloc);
        EXPECT_NE(MemoryGuard::whyStopped().find("passed its limit of"), std::string::npos)
            << MemoryGuard::whyStopped();
    }
    // Later runs in the same process start afresh, with the old cap.
    EXPECT_NO_THROW(MemoryGuard::check());
    rlimit after{};
    // The address space limit must be the same as before the guard.
    ASSERT_EQ(getrlimit(RLIMIT_AS, &after), 0);
    EXPECT_EQ(after.rlim_cur, before.rlim_cur);
}

TEST(MemoryGuard, NoLimitNeverStopsARun)
{
    const MemoryGuard guard(0);
    const std::size_t size = std::size_t(64) << 20;
    const std::unique_ptr<char[]> block(new char[size]);
    std::memset(block.get(), 1, size);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(MemoryGuard::limitReached());
    EXPECT_NO_THROW(MemoryGuard::check());
}

TEST(MemoryGuard, TheDefaultLimitIsWithinTheMachinesMemory)
{
    struct sysinfo info {};
    ASSERT_EQ(sysinfo(&info), 0);
    // sysinfo counts memory in units of mem_unit bytes.
    const std::uint64_t machine = (std::uint64_t(info.totalram) + info.totalswap) * info.mem_unit;
    const std::uint64_t limit = defaultMemoryLimit();
    EXPECT_GT(limit, residentBytes());
    EXPECT_LT(limit, machine + residentBytes());
}
