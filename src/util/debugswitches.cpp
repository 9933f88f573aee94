#include "util/debugswitches.h"

#include "util/textutil.h"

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

namespace {

struct NamedSwitch {
    const char* name;
    bool* value;
};

const NamedSwitch namedSwitches[] = {
    {"useLeafRule", &useLeafRule},
    {"useCondenseRule", &useCondenseRule},
    {"useCrossRule", &useCrossRule},
    {"useResplitRule", &useResplitRule},
    {"collapseTrivialChildren", &collapseTrivialChildren},
    {"writeMergeLogs", &writeMergeLogs},
    {"clipPlaneFaces", &clipPlaneFaces},
    {"collapseTrivialResults", &collapseTrivialResults},
    {"applyMergeRules", &applyMergeRules},
    {"filterBySource", &filterBySource},
    {"warnEachThinPlane", &warnEachThinPlane},
    {"warnEachMismatch", &warnEachMismatch},
    {"noteLeafInputs", &noteLeafInputs},
    {"checkMergeResults", &checkMergeResults},
    {"checkMergeSteps", &checkMergeSteps},
    {"useLeafTypeInRemoval", &useLeafTypeInRemoval},
    {"classifyBeforeSplit", &classifyBeforeSplit},
    {"sequentialDifference", &sequentialDifference},
    {"dropContainedFaces", &dropContainedFaces},
    {"traceRules", &traceRules},
};

bool sameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && findSubstring(a, b, false) == 0;
}

std::string_view trimmed(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// 1 on, 0 off, -1 neither.
int switchValue(std::string_view text)
{
    for (const char* on : {"on", "1", "true", "yes"})
        if (sameText(text, on))
            return 1;
    for (const char* off : {"off", "0", "false", "no"})
        if (sameText(text, off))
            return 0;
    return -1;
}

} // namespace

std::vector<std::string> applyDebugSwitchList(std::string_view text)
{
    const std::string prefix = std::string("warning: ") + DEBUG_SWITCHES_VARIABLE + ": ";
    std::vector<std::string> warnings;
    for (const std::string& piece : splitString(text, ",", true)) {
        const std::string_view item = trimmed(piece);
        if (item.empty())
            continue;
        const std::size_t eq = item.find('=');
        const std::string_view name = trimmed(item.substr(0, eq));
        const NamedSwitch* found = nullptr;
        for (const NamedSwitch& s : namedSwitches)
            if (sameText(name, s.name))
                found = &s;
        if (found == nullptr) {
            warnings.push_back(prefix + "unknown switch '" + std::string(name) + "' ignored");
            continue;
        }
        int value = 1;
        if (eq != std::string_view::npos) {
            const std::string_view valueText = trimmed(item.substr(eq + 1));
            value = switchValue(valueText);
            if (value < 0) {
                warnings.push_back(prefix + "bad value '" + std::string(valueText) + "' for switch '" +
                                   found->name + "' ignored (use on or off)");
                continue;
            }
        }
        *found->value = value == 1;
    }
    return warnings;
}

} // namespace debug
