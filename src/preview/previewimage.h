#pragma once

// An 8-bit RGB picture, rows top to bottom.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct PreviewImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // width * height * 3

    std::array<std::uint8_t, 3> pixel(int x, int y) const
    {
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[at], rgb[at + 1], rgb[at + 2]};
    }
};

// The picture as PNG bytes (libpng). Raises "unable to encode PNG" when the
// library fails.
std::string encodePng(const PreviewImage& image);

// Reads PNG bytes back as RGB (for checks); raises when they are no PNG.
PreviewImage decodePng(const std::string& bytes);
