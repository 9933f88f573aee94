#pragma once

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

} // namespace debug
