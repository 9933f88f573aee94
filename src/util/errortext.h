#pragma once

#include <exception>
#include <new>
#include <string>

#include "util/memoryguard.h"

// The text an error is reported with: its own message, except that running
// out of memory says so in words instead of the library's "std::bad_alloc",
// and names the limit when it was the memory guard's.
inline std::string errorText(const std::exception& e)
{
    if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) {
        if (MemoryGuard::limitReached())
            return "out of memory: " + MemoryGuard::whyStopped();
        return "out of memory";
    }
    return e.what();
}
