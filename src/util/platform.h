#pragma once

#include <cstdint>

// The few operating-system services the diagnostics need, kept in one place.
namespace platform {

// Milliseconds of a monotonic clock, truncated to 32 bits; it wraps after about
// 49.7 days, so callers take differences modulo 2^32.
std::uint32_t milliseconds();

// True when a tracer (debugger) is attached to this process.
bool debuggerAttached();

// Stops in the attached debugger; resuming continues after the call.
void breakIntoDebugger();

} // namespace platform
