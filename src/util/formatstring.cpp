/*
 * Formats by trial: the variadic form wraps its arguments in a va_list for the other, which
 * retries with larger buffers.
 */
#include "util/formatstring.h"

#include <cstdio>
#include <vector>

std::string formatStringV(const char* format, va_list args)
{
    // Grow the buffer by doubling until the text fits.
    std::size_t capacity = 256;
    for (;;) {
        std::vector<char> buffer(capacity + 2, '\0');
        va_list copy;
        // vsnprintf uses up the list it is given, so each pass needs a fresh copy.
        va_copy(copy, args);
        const int length = std::vsnprintf(buffer.data(), capacity + 1, format, copy);
        va_end(copy);
        if (length < 0)
            return "<#output_error#>"; // an encoding error would never fit
        // length is the size the full text needs: 300 characters fail at 256 and fit at 512.
        if (static_cast<std::size_t>(length) <= capacity) {
            if (length == 0)
                return "<#output_error#>";
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        capacity *= 2;
    }
}

std::string formatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = formatStringV(format, args);
    va_end(args);
    return text;
}
