#pragma once

#include <exception>
#include <new>
#include <string>

// The text an error is reported with: its own message, except that running
// out of memory says so in words instead of the library's "std::bad_alloc".
inline std::string errorText(const std::exception& e)
{
    if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr)
        return "out of memory";
    return e.what();
}
