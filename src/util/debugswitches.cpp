/*
 * Expands the one switch list twice: into the bool variables, and into a table that pairs each
 * variable's address with its name and preset value. Resetting and parsing both walk that table,
 * so a switch added to the list needs no change here. The parser writes the plain variables as it
 * goes, so a bad piece undoes nothing before it and later pieces still apply.
 */
#include "util/debugswitches.h"

#include "util/textutil.h"

namespace debug {

#define FACETFORGE_DEFINE_SWITCH(name, value) bool name = value;
FACETFORGE_DEBUG_SWITCHES(FACETFORGE_DEFINE_SWITCH)
#undef FACETFORGE_DEFINE_SWITCH

namespace {

#define FACETFORGE_SWITCH_ENTRY(name, value) {#name, &name, value},
const Switch allSwitches[] = {FACETFORGE_DEBUG_SWITCHES(FACETFORGE_SWITCH_ENTRY)};
#undef FACETFORGE_SWITCH_ENTRY

} // namespace

std::span<const Switch> switches()
{
    return allSwitches;
}

void setDebugSwitches()
{
    for (const Switch& s : allSwitches)
        *s.value = s.programValue;
}

namespace {

bool sameText(std::string_view a, std::string_view b)
{
    // With equal sizes, a match at position 0 covers the whole text; without the size test "only"
    // would pass for "on".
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
        // Without '=', eq is npos and substr takes the whole item. "=on" gives an empty name,
        // which matches no switch and earns a warning.
        const std::string_view name = trimmed(item.substr(0, eq));
        const Switch* found = nullptr;
        for (const Switch& s : allSwitches)
            if (sameText(name, s.name))
                found = &s;
        if (found == nullptr) {
            warnings.push_back(prefix + "unknown switch '" + std::string(name) + "' ignored");
            continue;
        }
        // A bare name keeps this 1; "name=" has an empty value, which switchValue answers with -1.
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
