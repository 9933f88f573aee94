#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

// Counting of live objects per class name is a build setting.
inline constexpr bool objectCountingEnabled = true;

// One class's counters, as read at one moment.
struct ObjectCounter {
    std::int32_t max = 0; // highest value cur has reached
    std::int32_t min = 0; // lowest value cur has reached
    std::int32_t cur = 0; // objects alive now
    std::int32_t alo = 0; // objects created so far
    std::int32_t des = 0; // objects destroyed so far
};

// The live record of one class. Objects are made and freed on several
// threads at once, so the fields are atomic, and each event changes one
// counter only (the objects alive are those created less those destroyed).
// On one thread it counts exactly as plain integers would; with several,
// the totals stay exact and the extremes may be off by the objects another
// thread is making or freeing at that moment.
class LiveObjectCounter {
public:
    void created() noexcept;
    void destroyed() noexcept;
    ObjectCounter snapshot() const noexcept;

private:
    // Apart, so that making and freeing on different threads do not share a line.
    alignas(64) std::atomic<std::int32_t> alo_{0};
    alignas(64) std::atomic<std::int32_t> des_{0};
    std::atomic<std::int32_t> max_{0};
    std::atomic<std::int32_t> min_{0};
};

// Process-wide registry of counters by class name, ordered by name; safe to
// use from several threads.
class ObjectCounts {
public:
    // Turns counting off (or on again) for the whole process; meant for the
    // start of a run that will not report, since the atomic counters cost
    // every thread that makes or frees an object.
    static void setCounting(bool on) noexcept;
    // Whether objects are being counted: work that would make or free
    // counted objects may be left out only when they are not.
    static bool counting() noexcept;

    // Called from every constructor (copy included) and destructor of a counted class.
    static void created(std::string_view name);
    static void destroyed(std::string_view name);

    // The same on a counter found once with counter(); saves the name lookup.
    static void created(LiveObjectCounter& counter);
    static void destroyed(LiveObjectCounter& counter);

    // The record of a name, added when missing. The reference stays valid for
    // the whole run.
    static LiveObjectCounter& counter(std::string_view name);

    // A copy of the record of a name; all zero when the name was never counted
    // (the name is not added).
    static ObjectCounter counts(std::string_view name);

    // One "%16s : cur %6d max %6d alo %6d des %6d" line per counted name, in
    // name order; with counting off, "Object counting not enabled.".
    static std::string report(bool enabled = objectCountingEnabled);
};

// The report of the registry as the build setting has it.
std::string objectCountReport();
