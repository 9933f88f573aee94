#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Counting of live objects per class name is a build setting.
inline constexpr bool objectCountingEnabled = true;

// One class's counters.
struct ObjectCounter {
    std::int32_t max = 0; // highest value cur has reached
    std::int32_t min = 0; // lowest value cur has reached
    std::int32_t cur = 0; // objects alive now
    std::int32_t alo = 0; // objects created so far
    std::int32_t des = 0; // objects destroyed so far
};

// Process-wide registry of counters by class name, ordered by name.
class ObjectCounts {
public:
    // Called from every constructor (copy included) and destructor of a counted class.
    static void created(std::string_view name);
    static void destroyed(std::string_view name);

    // The same on a counter found once with counter(); saves the name lookup.
    static void created(ObjectCounter& counter);
    static void destroyed(ObjectCounter& counter);

    // The record of a name, added when missing. The reference stays valid for
    // the whole run.
    static ObjectCounter& counter(std::string_view name);

    // A copy of the record of a name; all zero when the name was never counted
    // (the name is not added).
    static ObjectCounter counts(std::string_view name);

    // One "%16s : cur %6d max %6d alo %6d des %6d" line per counted name, in
    // name order; with counting off, "Object counting not enabled.".
    static std::string report(bool enabled = objectCountingEnabled);
};

// The report of the registry as the build setting has it.
std::string objectCountReport();
