/*
 * Checks how scene text is cut into tokens. The first test flattens a token list into one string,
 * such as W(x)E, so a single comparison covers kinds, texts and order. The others look at the
 * place and value of single tokens, and at the exact message of the PovrayError thrown for text
 * that cannot be scanned.
 */
#include <gtest/gtest.h>

#include "povray/povrayerror.h"
#include "povray/povrayscanner.h"

namespace {

std::string kinds(const std::vector<PovrayToken>& tokens)
{
    std::string s;
    for (const PovrayToken& t : tokens) {
        // Indexed by the token's kind, so the letters must stand in the same order as
        // PovrayToken's kinds.
        static const char* const names[] = {"E", "N", "S", "W", "D", "Y"};
        s += names[t.kind];
        if (t.kind != PovrayToken::End)
            s += "(" + t.text + ")";
    }
    return s;
}

TEST(PovrayScanner, TokensOfEachKind)
{
    const struct {
        const char* text;
        const char* tokens;
    } cases[] = {
        {"sphere{<0,1.5>,.5}", "W(sphere)Y({)Y(<)N(0)Y(,)N(1.5)Y(>)Y(,)N(.5)Y(})E"},
        {"a<=b>=c!=d", "W(a)Y(<=)W(b)Y(>=)W(c)Y(!=)W(d)E"},
        {"# declare X=1;", "D(declare)W(X)Y(=)N(1)Y(;)E"},
        {"#end#else", "D(end)D(else)E"},
        {"1e3 2.5E-2 3.", "N(1e3)N(2.5E-2)N(3.)E"},
        {"V.x 1.y", "W(V)Y(.)W(x)N(1.)W(y)E"},
        {"/* a /* nested */ comment */ x // rest\ny", "W(x)W(y)E"},
        {"\"a\\\"b\\\\c\"", "S(a\"b\\c)E"},
        {"?:!&|*/-+[]", "Y(?)Y(:)Y(!)Y(&)Y(|)Y(*)Y(/)Y(-)Y(+)Y([)Y(])E"},
        {"x # } y", "W(x)Y(})W(y)E"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kinds(scanPovrayText(c.text, 0, "t.pov")), c.tokens) << c.text;
}

TEST(PovrayScanner, NumbersAndPlaces)
{
    const auto t = scanPovrayText("a\n  1.25e1\t\"s\"", 3, "t.pov");
    // A word, a number, a string and the closing End token; the fatal assert keeps the indexing
    // below in range.
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].line, 1);
    EXPECT_EQ(t[0].column, 1);
    EXPECT_EQ(t[1].line, 2);
    EXPECT_EQ(t[1].column, 3);
    EXPECT_DOUBLE_EQ(t[1].number, 12.5);
    // The number fills columns 3 to 8 and the tab counts as one column, 9.
    EXPECT_EQ(t[2].column, 10);
    EXPECT_EQ(t[2].file, 3);
}

TEST(PovrayScanner, ErrorsNameTheirPlace)
{
    // An unclosed string or comment is reported where it opens, not where the text runs out.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"x \"open\n", "t.pov:1:3: string is not closed"},
        {"\n /* never closed", "t.pov:2:2: comment is not closed"},
        {"a @", "t.pov:1:3: unexpected character '@'"},
        {"a \x01", "t.pov:1:3: unexpected byte 0x01"},
    };
    for (const auto& c : cases) {
        try {
            scanPovrayText(c.text, 0, "t.pov");
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const PovrayError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

} // namespace
