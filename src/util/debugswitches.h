#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// Process-wide debug switches. The entry sets them once, before any work, and
// every other part only reads them. Tests may change them to reach the
// non-default paths, and must put them back after (tests/support has a guard).

// The one list of switches: X(name, the program's value).
#define FACETFORGE_DEBUG_SWITCHES(X)  \
    X(useLeafRule, false)             \
    X(useCondenseRule, false)         \
    X(useCrossRule, false)            \
    X(useResplitRule, false)          \
    X(collapseTrivialChildren, true)  \
    X(writeMergeLogs, false)          \
    X(clipPlaneFaces, true)           \
    X(collapseTrivialResults, true)   \
    X(applyMergeRules, true)          \
    X(filterBySource, true)           \
    X(warnEachThinPlane, false)       \
    X(warnEachMismatch, false)        \
    X(noteLeafInputs, false)          \
    X(checkMergeResults, false)       \
    X(checkMergeSteps, false)         \
    X(useLeafTypeInRemoval, false)    \
    X(classifyBeforeSplit, true)      \
    X(sequentialDifference, false)    \
    X(dropContainedFaces, false)      \
    X(traceRules, false)

namespace debug {

#define FACETFORGE_DECLARE_SWITCH(name, value) extern bool name;
FACETFORGE_DEBUG_SWITCHES(FACETFORGE_DECLARE_SWITCH)
#undef FACETFORGE_DECLARE_SWITCH

// One switch of the list.
struct Switch {
    const char* name;
    bool* value;
    bool programValue;
};

// Every switch, in list order.
std::span<const Switch> switches();

// Sets every switch to the program's value.
void setDebugSwitches();

// The environment variable the entry reads, after setDebugSwitches, to turn
// switches on for one run without recompiling.
inline constexpr const char* DEBUG_SWITCHES_VARIABLE = "FACETFORGE_DEBUG";

// Applies a comma-separated list of switch names such as
// "writeMergeLogs,checkMergeSteps". A name alone turns its switch on;
// "name=off" (or 0, false, no) turns it off and "name=on" (1, true, yes) on.
// Names and values match regardless of case, blanks around a piece are
// ignored, and so are empty pieces. Returns one warning line (without a line
// end) for each piece that names no switch or has a value that is neither on
// nor off; such a piece changes nothing.
std::vector<std::string> applyDebugSwitchList(std::string_view text);

} // namespace debug
