// The limit is watched, not enforced by the allocator: a poll of the
// resident size every few milliseconds costs nothing beside a conversion,
// and a run grows by little more than a few megabytes between two polls.
// Once the limit is passed, two things stop the run: the flag that check()
// reads, which the makers of faces and nodes call, and a cap on address
// space just above what is mapped, which makes any other large allocation
// fail as it would on a machine that has no more.
#include "util/memoryguard.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define FF_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FF_ADDRESS_SANITIZER 1
#endif
#endif

std::atomic<bool> MemoryGuard::reached_{false};
std::uint64_t MemoryGuard::stoppedAt_ = 0;
bool MemoryGuard::machineLow_ = false;

namespace {

constexpr auto POLL_INTERVAL = std::chrono::milliseconds(10);

// The machine's figures are read every this many polls.
constexpr int MACHINE_POLLS = 10;

// The machine runs low when less than this part of its memory is left; a run
// holding more than the second part is then the one the kernel would kill.
constexpr std::uint64_t LOW_PART = 32;
constexpr std::uint64_t LARGE_PART = 8;

// Values at or above this mean "no limit" in the control group files.
constexpr std::uint64_t NO_LIMIT = std::uint64_t(1) << 60;

std::uint64_t pageBytes()
{
    const long page = ::sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<std::uint64_t>(page) : 4096;
}

// Fields of /proc/self/statm: the mapped size and the resident size in pages.
bool readStatm(std::uint64_t& mapped, std::uint64_t& resident)
{
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr)
        return false;
    unsigned long long size = 0;
    unsigned long long rss = 0;
    const bool ok = std::fscanf(f, "%llu %llu", &size, &rss) == 2;
    std::fclose(f);
    mapped = size * pageBytes();
    resident = rss * pageBytes();
    return ok;
}

// The figures of /proc/meminfo that matter here, in bytes.
struct MachineMemory {
    std::uint64_t total = 0;
    std::uint64_t available = 0; // what can be had without swapping, swap added
    bool known = false;
};

MachineMemory machineMemory()
{
    MachineMemory m;
    std::ifstream in("/proc/meminfo");
    std::string name;
    unsigned long long kib = 0;
    std::string unit;
    bool haveAvailable = false;
    std::uint64_t swap = 0;
    while (in >> name >> kib) {
        std::getline(in, unit);
        const std::uint64_t bytes = static_cast<std::uint64_t>(kib) * 1024;
        if (name == "MemTotal:")
            m.total = bytes;
        else if (name == "MemAvailable:") {
            m.available = bytes;
            haveAvailable = true;
        } else if (name == "SwapFree:")
            swap = bytes;
    }
    m.known = m.total > 0;
    if (!haveAvailable)
        m.available = m.total;
    m.available += swap;
    return m;
}

// A file holding one number (or "max"); false when missing or unlimited.
bool numberFile(const std::string& path, std::uint64_t& value)
{
    std::ifstream in(path);
    unsigned long long v = 0;
    if (!(in >> v) || v >= NO_LIMIT)
        return false;
    value = v;
    return true;
}

// The value of a "key value" line of a control group's memory.stat, 0 when missing.
std::uint64_t statValue(const std::string& path, const std::string& key)
{
    std::ifstream in(path);
    std::string name;
    unsigned long long v = 0;
    while (in >> name >> v)
        if (name == key)
            return v;
    return 0;
}

// What the control groups of this process leave free, the page cache they
// could drop counted as free; false when no group sets a limit.
bool cgroupFree(std::uint64_t& free)
{
    std::ifstream groups("/proc/self/cgroup");
    std::string line;
    bool found = false;
    while (std::getline(groups, line)) {
        // "id:controllers:path"; version 2 has no controllers.
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        std::vector<std::string> dirs;
        std::string limitFile, usageFile, cacheKey;
        if (controllers.empty()) {
            dirs = {"/sys/fs/cgroup" + path, "/sys/fs/cgroup"};
            limitFile = "memory.max";
            usageFile = "memory.current";
            cacheKey = "inactive_file";
        } else if (("," + controllers + ",").find(",memory,") != std::string::npos) {
            dirs = {"/sys/fs/cgroup/memory" + path, "/sys/fs/cgroup/memory"};
            limitFile = "memory.limit_in_bytes";
            usageFile = "memory.usage_in_bytes";
            cacheKey = "total_inactive_file";
        } else {
            continue;
        }
        for (const std::string& dir : dirs) {
            std::uint64_t limit = 0;
            std::uint64_t usage = 0;
            if (!numberFile(dir + "/" + limitFile, limit) || !numberFile(dir + "/" + usageFile, usage))
                continue;
            const std::uint64_t cache = statValue(dir + "/memory.stat", cacheKey);
            const std::uint64_t used = usage > cache ? usage - cache : 0;
            const std::uint64_t left = limit > used ? limit - used : 0;
            free = found ? std::min(free, left) : left;
            found = true;
            break;
        }
    }
    return found;
}

} // namespace

std::uint64_t residentBytes()
{
    std::uint64_t mapped = 0;
    std::uint64_t resident = 0;
    return readStatm(mapped, resident) ? resident : 0;
}

std::uint64_t defaultMemoryLimit()
{
    const MachineMemory machine = machineMemory();
    if (!machine.known)
        return 0;
    std::uint64_t available = machine.available;
    std::uint64_t group = 0;
    if (cgroupFree(group))
        available = std::min(available, group);
    // What this process holds already is not free, but is its own.
    return residentBytes() + available / 10 * 9;
}

std::string memorySizeText(std::uint64_t bytes)
{
    static const char* const UNITS[] = {"bytes", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    double value = static_cast<double>(bytes);
    int unit = 0;
    while (value >= 1024.0 && unit < 6) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    if (unit == 0 || value >= 100.0 || value == static_cast<double>(static_cast<std::uint64_t>(value)))
        std::snprintf(text, sizeof text, "%.0f %s", value, UNITS[unit]);
    else
        std::snprintf(text, sizeof text, "%.1f %s", value, UNITS[unit]);
    return text;
}

std::string MemoryGuard::whyStopped()
{
    if (!limitReached())
        return std::string();
    if (machineLow_)
        return "the machine ran low on memory with " + memorySizeText(stoppedAt_) +
               " held by this run (--memory-limit sets a limit)";
    return "the run passed its limit of " + memorySizeText(stoppedAt_) + " (--memory-limit sets it)";
}

MemoryGuard::MemoryGuard(std::uint64_t limitBytes, bool watchMachine)
    : limit_(limitBytes), watchMachine_(watchMachine)
{
    reached_.store(false, std::memory_order_relaxed);
    if (limit_ > 0 || watchMachine_)
        watcher_ = std::thread([this] { watch(); });
}

MemoryGuard::~MemoryGuard()
{
    if (watcher_.joinable()) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        watcher_.join();
    }
    rlimit now{};
    if (capped_ && ::getrlimit(RLIMIT_AS, &now) == 0) {
        now.rlim_cur = static_cast<rlim_t>(softCapBefore_);
        ::setrlimit(RLIMIT_AS, &now);
    }
    reached_.store(false, std::memory_order_relaxed);
}

void MemoryGuard::watch()
{
    std::unique_lock<std::mutex> lock(mutex_);
    int polls = 0;
    while (!wake_.wait_for(lock, POLL_INTERVAL, [this] { return stopping_; })) {
        std::uint64_t mapped = 0;
        std::uint64_t resident = 0;
        if (!readStatm(mapped, resident))
            continue;
        if (limit_ > 0 && resident > limit_) {
            stop(mapped, limit_, false);
            return;
        }
        if (watchMachine_ && ++polls % MACHINE_POLLS == 0) {
            const MachineMemory machine = machineMemory();
            if (machine.known && machine.available < machine.total / LOW_PART &&
                resident > machine.total / LARGE_PART) {
                stop(mapped, resident, true);
                return;
            }
        }
    }
}

void MemoryGuard::stop(std::uint64_t mapped, std::uint64_t at, bool machineLow)
{
    stoppedAt_ = at;
    machineLow_ = machineLow;
    reached_.store(true, std::memory_order_release);
#if !defined(FF_ADDRESS_SANITIZER)
    // The sanitizer's allocator aborts where mapping fails; the flag alone
    // stops the run there.
    // Room is left above the mapped size for the stack and the small
    // allocations of reporting the error.
    constexpr std::uint64_t roomAfterLimit = std::uint64_t(64) << 20;
    rlimit now{};
    if (::getrlimit(RLIMIT_AS, &now) == 0) {
        const rlim_t cap = static_cast<rlim_t>(mapped + roomAfterLimit);
        if (now.rlim_cur == RLIM_INFINITY || now.rlim_cur > cap) {
            rlimit lowered = now;
            lowered.rlim_cur = cap;
            if (::setrlimit(RLIMIT_AS, &lowered) == 0) {
                softCapBefore_ = static_cast<std::uint64_t>(now.rlim_cur);
                capped_ = true;
            }
        }
    }
#else
    (void)mapped;
#endif
}
