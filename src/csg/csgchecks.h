#pragma once

#include <cstdint>
#include <string>

#include "math/vec3.h"

// Checks and messages shared by the primitives' constructors and builds.
namespace CsgChecks {

// Throws "cannot create <what>; <name> <value> is not a finite number." when a
// value overflowed to infinity or is NaN.
void requireFinite(const char* what, const char* name, double value);
void requireFinite(const char* what, const char* name, const Vec3& value);

// Throws "cannot create <what>; <name> <count> exceeds the limit of <limit>."
void requireAtMost(const char* what, const char* name, int32_t count, int32_t limit);

// One line on standard error: "warning: <text>".
void warn(const std::string& text);

// "<x, y, z>" with %g components, for messages.
std::string vectorText(const Vec3& v);

} // namespace CsgChecks
