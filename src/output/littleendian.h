#pragma once

// Appending fixed-size little-endian values to a byte buffer, for the binary
// formats, whatever the machine's own byte order.

#include <bit>
#include <cstdint>
#include <string>

inline void appendLe32(std::string& bytes, std::uint32_t value)
{
    const char b[4] = {char(value & 0xff), char((value >> 8) & 0xff), char((value >> 16) & 0xff),
                       char((value >> 24) & 0xff)};
    bytes.append(b, 4);
}

inline void appendLe16(std::string& bytes, std::uint16_t value)
{
    const char b[2] = {char(value & 0xff), char((value >> 8) & 0xff)};
    bytes.append(b, 2);
}

inline void appendLeFloat(std::string& bytes, float value)
{
    appendLe32(bytes, std::bit_cast<std::uint32_t>(value));
}
