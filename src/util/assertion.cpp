#include "util/assertion.h"

#include <iostream>
#include <stdexcept>

#include "util/formatstring.h"
#include "util/platform.h"

void reportAssertion(std::string_view location, int line, const char* format,
                     const char* expression, const std::string& message)
{
    std::string text = formatString(format, expression, message.c_str());
    text += "[file '";
    text.append(location);
    text += "' line ";
    text += std::to_string(line);
    text += "]\r\n";
    // Written as is: a '%' in the expression or message must not be read as a format.
    std::cout << text << std::flush;
}

namespace assertion_detail {

void assertionFailed(const char* file, int line, const char* expression, const std::string& message)
{
    assertionFailedAt(sourceLocation(file), line, expression, message);
}

void assertionFailedAt(std::string_view location, int line, const char* expression,
                       const std::string& message)
{
    reportAssertion(location, line, ASSERTION_FORMAT, expression, message);
    if (platform::debuggerAttached()) {
        platform::breakIntoDebugger();
        return; // resumed: carry on as if the check had passed
    }
    throw std::runtime_error(message);
}

} // namespace assertion_detail
