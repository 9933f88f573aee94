/*
 * Checks the string helpers for searching, splitting, picking the first or last piece, and
 * indenting. The larger tests run a table of cases through one function, and the edge rows fix
 * what happens with empty text, empty patterns and trailing separators. The first and last pieces
 * follow the same rules as the split, so a trailing separator adds no piece to either.
 */
#include "util/textutil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Pieces = std::vector<std::string>;

TEST(TextUtil, FindSubstring)
{
    const std::size_t none = std::string::npos;
    struct Case {
        const char* text;
        const char* pattern;
        bool caseSensitive;
        std::size_t from;
        std::size_t expected;
    };
    // An empty pattern matches right at the start offset, so offset 2 gives 2. An offset at or
    // past the end of the text is allowed and finds nothing for a non-empty pattern.
    const Case cases[] = {
        {"abc", "", true, 0, 0},
        {"", "", true, 0, 0},
        {"abc", "", true, 2, 2},
        {"abc", "abcd", true, 0, none},
        {"aaab", "aab", true, 0, 1},
        {"xABC", "abc", true, 0, none},
        {"xABC", "abc", false, 0, 1}, // case is ignored on the first character too
        {"xaBc", "AbC", false, 0, 1},
        {"a.b.c", ".", true, 2, 3},
        {"a.b.c", ".", true, 4, none},
        {"abc", "c", true, 3, none},
        {"abc", "a", true, 7, none},
    };
    // The streamed text is printed only on a failure and tells which row broke, since the loop
    // carries on after one.
    for (const Case& c : cases)
        EXPECT_EQ(findSubstring(c.text, c.pattern, c.caseSensitive, c.from), c.expected)
            << '"' << c.text << "\" / \"" << c.pattern << "\" from " << c.from;
}

TEST(TextUtil, SplitString)
{
    struct Case {
        const char* text;
        const char* separator;
        bool caseSensitive;
        Pieces expected;
    };
    // Only the empty piece after a final separator is dropped; leading and inner ones stay. So "."
    // gives one empty piece, while empty text gives none. An empty separator leaves the text
    // whole.
    const Case cases[] = {
        {"a.b.", ".", true, {"a", "b"}},
        {".a", ".", true, {"", "a"}},
        {"a..b", ".", true, {"a", "", "b"}},
        {".", ".", true, {""}},
        {"", ".", true, {}},
        {"abc", "", true, {"abc"}},
        {"abc", ".", true, {"abc"}},
        {"a::b::c", "::", true, {"a", "b", "c"}},
        {"a:b::c:", "::", true, {"a:b", "c:"}},
        {"aXbxc", "x", true, {"aXb", "c"}},
        {"aXbxc", "x", false, {"a", "b", "c"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitString(c.text, c.separator, c.caseSensitive), c.expected)
            << '"' << c.text << "\" at \"" << c.separator << '"';
}

TEST(TextUtil, FirstAndLastPiece)
{
    EXPECT_EQ(lastPiece("C:\\x\\y.exe", "\\", false), "y.exe");
    EXPECT_EQ(firstPiece("C:\\x\\y.exe", "\\", false), "C:");
    EXPECT_EQ(lastPiece("/usr/bin/facet", "/", true), "facet");
    EXPECT_EQ(firstPiece("/usr/bin", "/", true), "");
    // The text ends in the separator, so the last piece is the one before it, not an empty string.
    EXPECT_EQ(lastPiece("dir/", "/", true), "dir");
    EXPECT_EQ(lastPiece("noseparator", "/", true), "noseparator");
    EXPECT_EQ(firstPiece("", "/", true), "");
    EXPECT_EQ(lastPiece("", "/", true), "");
    EXPECT_EQ(lastPiece("aSEPbsepc", "sep", false), "c");
}

TEST(TextUtil, IndentLines)
{
    struct Case {
        const char* text;
        const char* unit;
        int count;
        const char* expected;
    };
    // When indenting applies, each line gets the unit count times, empty lines included, and ends
    // in a newline even if the text lacked one. With a count of zero or less, or an empty unit,
    // the text comes back unchanged and no final newline is added.
    const Case cases[] = {
        {"one\ntwo", "  ", 2, "    one\n    two\n"},
        {"one\ntwo\n", "  ", 2, "    one\n    two\n"}, // the final newline adds no line
        {"a\n\nb", "\t", 1, "\ta\n\t\n\tb\n"},
        {"\nx", "-", 3, "---\n---x\n"},
        {"", "  ", 2, ""},
        {"one\ntwo", "  ", 0, "one\ntwo"},
        {"one\ntwo", "", 4, "one\ntwo"},
        {"one", "  ", -1, "one"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(indentLines(c.text, c.unit, c.count), c.expected)
            << '"' << c.text << "\" x" << c.count;
}

} // namespace
