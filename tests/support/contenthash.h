#pragma once

// A 64-bit FNV-1a hash of bytes, printed as 16 hex digits: enough to pin an
// output file or a console text in a test without committing the bytes.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

inline std::string contentHash(std::string_view bytes)
{
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}
