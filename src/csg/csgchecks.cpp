/*
 * Checks arguments before an object is created: a failed requirement throws std::runtime_error
 * naming the object and the parameter, while warn only prints and lets the caller go on.
 */
#include "csg/csgchecks.h"

#include <cmath>
#include <iostream>
#include <stdexcept>

#include "util/formatstring.h"

namespace CsgChecks {

void requireFinite(const char* what, const char* name, double value)
{
    // False for NaN as well as for both infinities.
    if (!std::isfinite(value))
        throw std::runtime_error(
            formatString("cannot create %s; %s %g is not a finite number.", what, name, value));
}

void requireFinite(const char* what, const char* name, const Vec3& value)
{
    if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z))
        throw std::runtime_error(formatString("cannot create %s; %s %s is not a finite number.", what,
                                              name, vectorText(value).c_str()));
}

void requireAtMost(const char* what, const char* name, int32_t count, int32_t limit)
{
    // The limit itself passes: with a limit of 100, 100 is accepted and 101 throws.
    if (count > limit)
        throw std::runtime_error(formatString("cannot create %s; %s %d exceeds the limit of %d.", what,
                                              name, static_cast<int>(count), static_cast<int>(limit)));
}

void warn(const std::string& text)
{
    std::cerr << "warning: " << text << std::endl;
}

std::string vectorText(const Vec3& v)
{
    // %g keeps six significant digits, so 0.1234567 is shown as 0.123457.
    return formatString("<%g, %g, %g>", v.x, v.y, v.z);
}

} // namespace CsgChecks
