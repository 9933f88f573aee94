/*
 * Holds the debug switches, their program values, the parser for switch lists and SwitchGuard
 * against a table written out by hand. The table's order is shared: snapshot, the expected values
 * and debug::switches() are all compared by position. The switches are globals, so the fixture
 * resets them before and after each test. Most tests compare a snapshot of the whole table, which
 * also catches a switch that changed by mistake.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/switchguard.h"
#include "util/debugswitches.h"

namespace {

// Points at the global itself, so tests can read and flip it without going through the code under
// test.
struct Named {
    const char* name;
    bool* value;
};

// Every switch of the header under the name a user types.
const std::vector<Named>& allSwitches()
{
    // A new switch needs a row here and a value in programValues at the same position. The one
    // static vector also lets a test get a row's index from its address.
    static const std::vector<Named> all = {
        {"useLeafRule", &debug::useLeafRule},
        {"useCondenseRule", &debug::useCondenseRule},
        {"useCrossRule", &debug::useCrossRule},
        {"useResplitRule", &debug::useResplitRule},
        {"collapseTrivialChildren", &debug::collapseTrivialChildren},
        {"writeMergeLogs", &debug::writeMergeLogs},
        {"clipPlaneFaces", &debug::clipPlaneFaces},
        {"collapseTrivialResults", &debug::collapseTrivialResults},
        {"applyMergeRules", &debug::applyMergeRules},
        {"filterBySource", &debug::filterBySource},
        {"warnEachThinPlane", &debug::warnEachThinPlane},
        {"warnEachMismatch", &debug::warnEachMismatch},
        {"noteLeafInputs", &debug::noteLeafInputs},
        {"checkMergeResults", &debug::checkMergeResults},
        {"checkMergeSteps", &debug::checkMergeSteps},
        {"useLeafTypeInRemoval", &debug::useLeafTypeInRemoval},
        {"classifyBeforeSplit", &debug::classifyBeforeSplit},
        {"sequentialDifference", &debug::sequentialDifference},
        {"dropContainedFaces", &debug::dropContainedFaces},
        {"traceRules", &debug::traceRules},
    };
    return all;
}

// Values in table order, so index 5 is writeMergeLogs.
std::vector<bool> snapshot()
{
    std::vector<bool> values;
    for (const Named& s : allSwitches())
        values.push_back(*s.value);
    return values;
}

class DebugSwitchList : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Relies on setDebugSwitches, which the first test checks on its own.
    static void reset() { debug::setDebugSwitches(); }
};

} // namespace

// The list the program works from names the same switches, in the same
// order, and gives each the value the program runs with.
TEST_F(DebugSwitchList, TheOneListHoldsEverySwitchWithItsProgramValue)
{
    // By position: true at 4, 6, 7, 8, 9 and 16, which are collapseTrivialChildren,
    // clipPlaneFaces, collapseTrivialResults, applyMergeRules, filterBySource and
    // classifyBeforeSplit.
    const std::vector<bool> programValues = {false, false, false, false, true,  false, true,
                                             true,  true,  true,  false, false, false, false,
                                             false, false, true,  false, false, false};
    const auto list = debug::switches();
    // Both sizes must match before the loop indexes three lists with one counter.
    ASSERT_EQ(list.size(), allSwitches().size());
    ASSERT_EQ(programValues.size(), allSwitches().size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_STREQ(list[i].name, allSwitches()[i].name);
        EXPECT_EQ(list[i].value, allSwitches()[i].value) << list[i].name;
        EXPECT_EQ(list[i].programValue, programValues[i]) << list[i].name;
    }
    // Flipping all of them first means that a switch setDebugSwitches forgets stays wrong and
    // shows up in the snapshot.
    for (const Named& s : allSwitches())
        *s.value = !*s.value;
    debug::setDebugSwitches();
    EXPECT_EQ(snapshot(), programValues);
}

// The guard puts back what it found, not the program's values.
TEST_F(DebugSwitchList, GuardRestoresTheSavedValues)
{
    // Both values are the opposite of the program's, so a guard that merely reset the switches
    // would fail.
    debug::writeMergeLogs = true;
    debug::clipPlaneFaces = false;
    const std::vector<bool> before = snapshot();
    {
        SwitchGuard guard;
        for (const Named& s : allSwitches())
            *s.value = !*s.value;
        // Changes the switches once more while the guard lives; its destructor at the closing
        // brace has to undo this too.
        debug::setDebugSwitches();
        debug::traceRules = true;
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(DebugSwitchList, EachNameReachesItsOwnSwitchOnly)
{
    for (const Named& s : allSwitches()) {
        reset();
        const std::vector<bool> before = snapshot();
        // Asks for the opposite of the reset value, so that each name causes a visible change:
        // useLeafRule is off and is sent as the bare name, clipPlaneFaces is on and is sent with
        // =off.
        const bool wanted = !*s.value;
        const std::vector<std::string> warnings =
            debug::applyDebugSwitchList(std::string(s.name) + (wanted ? "" : "=off"));
        EXPECT_TRUE(warnings.empty()) << s.name;
        std::vector<bool> expected = before;
        // s refers to an element of the table's vector, so the address difference is its index.
        // Iterating over copies would break this.
        expected[&s - allSwitches().data()] = wanted;
        EXPECT_EQ(snapshot(), expected) << s.name;
    }
}

TEST_F(DebugSwitchList, ListsTurnSwitchesOnAndOff)
{
    struct Case {
        const char* text;
        // Names and values are expected to match in any letter case, and blanks, tabs and empty
        // pieces to be skipped. An empty expect list means the result equals the program values,
        // as when writeMergeLogs is turned on and then off again.
        std::vector<std::pair<bool*, bool>> expect; // switches that change
    } cases[] = {
        {"writeMergeLogs,checkMergeSteps", {{&debug::writeMergeLogs, true}, {&debug::checkMergeSteps, true}}},
        {" noteLeafInputs , ,\twarnEachMismatch,",
         {{&debug::noteLeafInputs, true}, {&debug::warnEachMismatch, true}}},
        {"clipPlaneFaces=off,collapseTrivialResults = 0,filterBySource=FALSE,applyMergeRules=no",
         {{&debug::clipPlaneFaces, false},
          {&debug::collapseTrivialResults, false},
          {&debug::filterBySource, false},
          {&debug::applyMergeRules, false}}},
        {"WRITEMERGELOGS=On,checkmergeresults=1,warnEachThinPlane=true,traceRules=yes",
         {{&debug::writeMergeLogs, true},
          {&debug::checkMergeResults, true},
          {&debug::warnEachThinPlane, true},
          {&debug::traceRules, true}}},
        // the last setting of a switch wins
        {"writeMergeLogs,writeMergeLogs=off", {}},
        {"", {}},
        {",,", {}},
    };
    for (const Case& c : cases) {
        reset();
        std::vector<bool> expected = snapshot();
        // Finds each expected switch's position by its address and changes only that place in the
        // reset values.
        for (const auto& [sw, value] : c.expect)
            for (std::size_t i = 0; i < allSwitches().size(); ++i)
                if (allSwitches()[i].value == sw)
                    expected[i] = value;
        EXPECT_TRUE(debug::applyDebugSwitchList(c.text).empty()) << c.text;
        EXPECT_EQ(snapshot(), expected) << c.text;
    }
}

TEST_F(DebugSwitchList, UnusablePiecesWarnOnceEachAndChangeNothing)
{
    const std::vector<bool> before = snapshot();
    // The pieces mix unknown names, bad values and one good entry. An empty name counts as
    // unknown, an empty value as bad, and an unknown name is reported even when its value is fine.
    const std::vector<std::string> warnings =
        debug::applyDebugSwitchList("foo, writeMergeLogs ,checkMergeSteps=maybe,=on,clipPlaneFaces=,bar=off");
    const std::vector<std::string> expected = {
        "warning: FACETFORGE_DEBUG: unknown switch 'foo' ignored",
        "warning: FACETFORGE_DEBUG: bad value 'maybe' for switch 'checkMergeSteps' ignored (use on or off)",
        "warning: FACETFORGE_DEBUG: unknown switch '' ignored",
        "warning: FACETFORGE_DEBUG: bad value '' for switch 'clipPlaneFaces' ignored (use on or off)",
        "warning: FACETFORGE_DEBUG: unknown switch 'bar' ignored",
    };
    // Compares the order as well: warnings come in the order of the pieces in the list.
    EXPECT_EQ(warnings, expected);
    // Only the one good piece took effect.
    std::vector<bool> after = before;
    after[5] = true; // writeMergeLogs
    EXPECT_EQ(snapshot(), after);
    EXPECT_TRUE(debug::writeMergeLogs);
}
