#pragma once

// Numbers as text for the text formats: floats in the shortest form that reads
// back to the same float, so text files keep full single precision.

#include <charconv>
#include <cstdint>
#include <string>

inline void appendFloat(std::string& text, float value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, result.ptr);
}

inline void appendUnsigned(std::string& text, std::uint64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, result.ptr);
}
