/*
 * Gives the diagnostics a clock, a debugger check and a breakpoint, from the standard library,
 * Linux's proc files and a signal.
 */
#include "util/platform.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>

namespace platform {

std::uint32_t milliseconds()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    return static_cast<std::uint32_t>(ms); // keeps the low 32 bits
}

bool debuggerAttached()
{
    // Linux names the tracing process in /proc/self/status; 0 means none.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0) {
            // The label "TracerPid:" is 10 characters long. A process number has no leading zero,
            // so its first digit decides.
            const std::size_t digit = line.find_first_not_of(" \t", 10);
            return digit != std::string::npos && line[digit] != '0';
        }
    }
    return false;
}

void breakIntoDebugger()
{
    std::raise(SIGTRAP);
}

} // namespace platform
