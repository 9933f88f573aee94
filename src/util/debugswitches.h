#pragma once

#include <string>
#include <string_view>
#include <vector>

// Process-wide debug switches. The entry sets them once, before any work, and
// every other part only reads them. Tests may change them to reach the
// non-default paths, and must restore the defaults (setDebugSwitches) after.
namespace debug {

extern bool useLeafRule;
extern bool useCondenseRule;
extern bool useCrossRule;
extern bool useResplitRule;
extern bool collapseTrivialChildren;
extern bool writeMergeLogs;
extern bool clipPlaneFaces;
extern bool collapseTrivialResults;
extern bool applyMergeRules;
extern bool filterBySource;
extern bool warnEachThinPlane;
extern bool warnEachMismatch;
extern bool noteLeafInputs;
extern bool checkMergeResults;
extern bool checkMergeSteps;
extern bool useLeafTypeInRemoval;
extern bool classifyBeforeSplit;
extern bool sequentialDifference;
extern bool dropContainedFaces;

// Not set by setDebugSwitches; stays off unless a test turns it on.
extern bool traceRules;

// Sets every switch above (except traceRules) to the program's fixed value.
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
