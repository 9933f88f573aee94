#pragma once

#include <string>
#include <string_view>

// The text the assertion check hands to reportAssertion.
inline constexpr const char* ASSERTION_FORMAT =
    "\r\nASSERTION FAILURE\r\nexpression: '%s'\r\nmessage: '%s'\r\n";

// Prints formatString(format, expression, message) followed by
// "[file '<location>' line <line>]\r\n" on standard output, unchanged.
void reportAssertion(std::string_view location, int line, const char* format,
                     const char* expression, const std::string& message);

namespace assertion_detail {

// A compiler's __FILE__ turned into the location we report: the path below the
// last "src/", without extension ("/home/dev/x/src/csg/csggroup.cpp" -> "csg/csggroup").
constexpr std::string_view sourceLocation(std::string_view file)
{
    const std::size_t root = file.rfind("src/");
    if (root != std::string_view::npos)
        file.remove_prefix(root + 4);
    const std::size_t slash = file.rfind('/');
    const std::size_t dot = file.rfind('.');
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash))
        file = file.substr(0, dot);
    return file;
}

// Called by FF_ASSERT when its condition is false: reports, then either breaks
// into an attached debugger and returns, or throws std::runtime_error(message).
void assertionFailed(const char* file, int line, const char* expression,
                     const std::string& message);

// The same for a check whose location and line are fixed by its caller
// rather than taken from where the call is written.
void assertionFailedAt(std::string_view location, int line, const char* expression,
                       const std::string& message);

} // namespace assertion_detail

// The assertion check. The message (const char* or std::string) is evaluated
// only when the condition fails.
#define FF_ASSERT(condition, message)                                                   \
    do {                                                                                \
        if (!(condition)) [[unlikely]]                                                  \
            ::assertion_detail::assertionFailed(__FILE__, __LINE__, #condition, (message)); \
    } while (false)
