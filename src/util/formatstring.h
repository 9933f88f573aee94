#pragma once

#include <cstdarg>
#include <string>

// printf-style formatting into a string of any length. An empty result comes
// back as "<#output_error#>", so a caller can tell it from a real text.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same with an argument list; `args` is left untouched (it is copied).
std::string formatStringV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
