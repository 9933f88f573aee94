#include "util/debugswitches.h"

namespace debug {

bool useLeafRule = false;
bool useCondenseRule = false;
bool useCrossRule = false;
bool useResplitRule = false;
bool collapseTrivialChildren = true;
bool writeMergeLogs = false;
bool clipPlaneFaces = true;
bool collapseTrivialResults = true;
bool applyMergeRules = true;
bool filterBySource = true;
bool warnEachThinPlane = false;
bool warnEachMismatch = false;
bool noteLeafInputs = false;
bool checkMergeResults = false;
bool checkMergeSteps = false;
bool useLeafTypeInRemoval = false;
bool classifyBeforeSplit = true;
bool sequentialDifference = false;
bool dropContainedFaces = false;
bool traceRules = false;

void setDebugSwitches()
{
    useLeafRule = false;
    useCondenseRule = false;
    useCrossRule = false;
    useResplitRule = false;
    collapseTrivialChildren = true;
    writeMergeLogs = false;
    clipPlaneFaces = true;
    collapseTrivialResults = true;
    applyMergeRules = true;
    filterBySource = true;
    warnEachThinPlane = false;
    warnEachMismatch = false;
    noteLeafInputs = false;
    checkMergeResults = false;
    checkMergeSteps = false;
    useLeafTypeInRemoval = false;
    classifyBeforeSplit = true;
    sequentialDifference = false;
    dropContainedFaces = false;
}

} // namespace debug
