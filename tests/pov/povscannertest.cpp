/*
 * Pins down how PovScanner moves over scene text: what each reader accepts, what it yields and
 * where the position stands afterwards. Most tests are tables, in which each row's text gets a
 * fresh Scan, one reader runs, and its result and the remaining text are compared with the row. A
 * false return leaves the refused part for another reader to try, while a std::runtime_error is
 * compared by its message. PovContext's symbols and backtracking with scanner copies are covered
 * too.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "pov/povconsumer.h"
#include "pov/povcontext.h"
#include "pov/povparser.h"
#include "pov/povscanner.h"
#include "povtestsupport.h"

using povtest::ExactText;

namespace {

// A scanner over an exactly sized copy of a text, with its own consumer.
struct Scan {
    explicit Scan(const std::string& text) : text(text), scanner(this->text.get(), &consumer) {}
    std::string rest() const { return scanner.position(); }

    // The order of these members matters: they are initialised as declared, and the scanner takes
    // pointers to the text and the consumer, so both have to exist before it.
    ExactText text;
    CSpaceConsumer consumer;
    PovScanner scanner;
};

TEST(PovScanner, SkipsWhiteSpaceAndCommentsButNotUnterminatedOnes)
{
    struct Case {
        const char* text;
        const char* rest;
        bool moved;
    };
    const Case cases[] = {
        {" \t\n\v\f\rX", "X", true},
        {"// line\nX", "X", true},
        {"/* a */ /* b */X", "X", true},
        {"  // c\n /* d */ // e", "// e", true}, // the last line has no line feed
        {"// c", "// c", false},
        {"/* a", "/* a", false},
        {"  /* a", "/* a", true},
        {"/* a /* b */ c */", "c */", true}, // comments do not nest
        {"/*/ x", "/*/ x", false},           // the "*/" must follow the "/*"
        {"/**/X", "X", true},
        {"/ x", "/ x", false},
        {"", "", false},
        {"X  ", "X  ", false},
    };
    for (const Case& c : cases) {
        Scan scan(c.text);
        EXPECT_EQ(scan.scanner.consume(), c.moved) << c.text;
        EXPECT_EQ(scan.rest(), c.rest) << c.text;
    }
}

TEST(PovScanner, RememberedUnterminatedCommentDoesNotHideEarlierComments)
{
    // The consumer remembers that no "*/" follows the second comment; that
    // must not stop it from skipping the first, closed one afterwards.
    Scan scan("/* x */ A /* y");
    const char* start = scan.scanner.position();
    scan.scanner.setPosition(start + 10);
    EXPECT_FALSE(scan.scanner.consume());
    EXPECT_EQ(scan.rest(), "/* y");
    scan.scanner.setPosition(start);
    EXPECT_TRUE(scan.scanner.consume());
    EXPECT_EQ(scan.rest(), "A /* y");

    // The same for line comments, whose missing end is a line feed; the second "//" starts at
    // offset 7.
    Scan lines("// x\nA // y");
    const char* begin = lines.scanner.position();
    lines.scanner.setPosition(begin + 7);
    EXPECT_FALSE(lines.scanner.consume());
    lines.scanner.setPosition(begin);
    EXPECT_TRUE(lines.scanner.consume());
    EXPECT_EQ(lines.rest(), "A // y");
}

// Unlike matchText, matchKeyword skips white space first and refuses a word that runs on in a
// letter, digit or underscore. The space stays skipped when the word does not match, so " sph"
// leaves "sph".
TEST(PovScanner, MatchesTextAndWholeKeywords)
{
    struct Case {
        const char* text;
        const char* word;
        bool keyword; // matchKeyword instead of matchText(ignoreCase = true)
        bool matched;
        const char* rest;
    };
    // The bracket, at-sign and accented rows pair characters whose codes differ by 0x20, as a
    // letter's two cases do (0x5B and 0x7B); folding by that bit alone would match them.
    const Case cases[] = {
        {"SPHERE {", "sphere", true, true, " {"},
        {"  Sphere{", "sphere", true, true, "{"},
        {"sphere", "sphere", true, true, ""},
        {"spheres", "sphere", true, false, "spheres"},
        {"sphere_1", "sphere", true, false, "sphere_1"},
        {"sphere2", "sphere", true, false, "sphere2"},
        {"sph", "sphere", true, false, "sph"}, // text ends inside the word
        {" sph", "sphere", true, false, "sph"},
        {"#DECLARE A", "#declare", true, true, " A"},
        {"sphere-x", "sphere", true, true, "-x"},
        {"[", "{", false, false, "["}, // only A-Z fold onto a-z
        {"@", "`", false, false, "@"},
        {"\xC9", "\xE9", false, false, "\xC9"},
        {"{ x", "{", false, true, " x"},
        {" {", "{", false, false, " {"}, // matchText skips nothing
        {"", "{", false, false, ""},
    };
    for (const Case& c : cases) {
        Scan scan(c.text);
        const bool matched = c.keyword ? scan.scanner.matchKeyword(c.word)
                                       : scan.scanner.matchText(c.word, true);
        EXPECT_EQ(matched, c.matched) << c.text;
        EXPECT_EQ(scan.rest(), c.rest) << c.text;
    }
    Scan exact("X");
    EXPECT_FALSE(exact.scanner.matchText("x", false));
    EXPECT_TRUE(exact.scanner.matchText("x", true));
}

// An identifier may start with a digit, so "2abc" is read whole. White space before the name is
// passed even when no name follows.
TEST(PovScanner, ReadsIdentifiers)
{
    struct Case {
        const char* text;
        bool read;
        const char* name;
        const char* rest;
    };
    const Case cases[] = {
        {"  _a1 b", true, "_a1", " b"},
        {"2abc,", true, "2abc", ","},
        {"Ball", true, "Ball", ""},
        {"-x", false, "", "-x"},
        {"  ", false, "", ""},
        {"\xE9t\xE9", false, "", "\xE9t\xE9"},
    };
    for (const Case& c : cases) {
        Scan scan(c.text);
        std::string name;
        EXPECT_EQ(scan.scanner.readIdentifier(name), c.read) << c.text;
        EXPECT_EQ(name, c.name) << c.text;
        EXPECT_EQ(scan.rest(), c.rest) << c.text;
    }
}

// An exponent counts only with a digit after it, so "1e+" gives 1 and leaves "e+". The mantissa
// needs at least one digit too, which is why ".e1" is refused.
TEST(PovScanner, ReadsNumbersAsTheLongestNumericPrefix)
{
    struct Case {
        const char* text;
        bool read;
        double value;
        const char* rest;
    };
    const Case cases[] = {
        {"1", true, 1.0, ""},
        {" -2.5 ", true, -2.5, " "},
        {"+.5", true, 0.5, ""},
        {"5.", true, 5.0, ""},
        {"1e3", true, 1000.0, ""},
        {"1E-2x", true, 0.01, "x"},
        {"1e", true, 1.0, "e"},
        {"1e+", true, 1.0, "e+"},
        {"1.2.3", true, 1.2, ".3"},
        {"0x10", true, 0.0, "x10"}, // no hexadecimal reals
        {"010", true, 10.0, ""},
        {"1e-400", true, 0.0, ""}, // underflows to zero
        {"100000e-330", true, 0.0, ""},
        {"0e999", true, 0.0, ""},
        {"3.4e38", true, 3.4e38, ""},
        {".e1", false, 0.0, ".e1"},
        {"-", false, 0.0, "-"},
        {"x", false, 0.0, "x"},
        {"inf", false, 0.0, "inf"},
        {"", false, 0.0, ""},
    };
    for (const Case& c : cases) {
        Scan scan(c.text);
        double value = 0.0;
        EXPECT_EQ(scan.scanner.readNumber(value), c.read) << c.text;
        if (c.read) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
        EXPECT_EQ(scan.rest(), c.rest) << c.text;
    }
}

TEST(PovScanner, RefusesNumbersBeyondSinglePrecision)
{
    struct Case {
        std::string text;
        std::string message;
    };
    const std::string longNumber(400, '9');
    const Case cases[] = {
        {"1e999", "number '1e999' is out of range"},
        {"-1e39", "number '-1e39' is out of range"},
        {"0.00001e400", "number '0.00001e400' is out of range"},
        {"3.5e38", "number '3.5e38' is out of range"},
        {"1e99999999999999999999", "number '1e99999999999999999999' is out of range"},
        {longNumber, "number '" + std::string(40, '9') + "...' is out of range"},
        {"<1, 1e999>", "number '1e999' is out of range"},
    };
    for (const Case& c : cases) {
        Scan scan(c.text);
        double value = 0.0;
        std::vector<float> vector;
        try {
            // The row that starts with '<' goes through the vector reader, which must let the
            // error of its second component pass instead of ending the vector there.
            if (c.text[0] == '<')
                scan.scanner.readVectorLiteral(vector);
            else
                scan.scanner.readNumber(value);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

// Once the '<' is found the reader returns true, so the result does not tell a complete vector
// from a broken one. "<1 2>" lacks a comma: it yields {1} and leaves "2>", closing bracket
// included.
TEST(PovScanner, ReadsVectorLiteralsAndStopsAtTheFirstMalformedPart)
{
    struct Case {
        const char* text;
        bool read;
        std::vector<float> vector;
        const char* rest;
    };
    const Case cases[] = {
        {"<1, 2, 3>", true, {1, 2, 3}, ""},
        {" < 1 ,2 > x", true, {1, 2}, " x"},
        {"<>", true, {}, ""},
        {"<0.1, -1e2, 4, 5>", true, {0.1f, -100.0f, 4, 5}, ""},
        {"<1 2>", true, {1}, "2>"},
        {"<1, R>", true, {1}, "R>"},
        {"<1,", true, {1}, ""}, // the text ends inside the vector
        {"<1, 2", true, {1, 2}, ""},
        {"<", true, {}, ""},
        {"1, 2", false, {}, "1, 2"},
        {"", false, {}, ""},
    };
    for (const Case& c : cases) {
        Scan scan(c.text);
        // The 42 is there to be cleared: the rows "<>" and "<" expect an empty vector, which a
        // reader that only appends would not give.
        std::vector<float> vector{42.0f};
        EXPECT_EQ(scan.scanner.readVectorLiteral(vector), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(vector, c.vector) << c.text;
        }
        EXPECT_EQ(scan.rest(), c.rest) << c.text;
    }
}

// Each typed reader accepts a literal or a symbol of its kind. A symbol of another kind, or a word
// such as translate, gives false with the position at the start of the word; an unknown name
// throws.
TEST(PovScanner, TypedReadersFallBackToSymbolsOfTheirKind)
{
    PovContext context;
    definePredefinedSymbols(context);
    // The fractions show that readInteger cuts towards zero: 2.75 gives 2 and -2.9 gives -2, where
    // rounding would give 3 and -3. Huge is a valid real but exceeds the int32_t maximum of
    // 2147483647.
    context.define("R", PovValue::ofReal(2.75));
    context.define("N", PovValue::ofReal(-2.9));
    context.define("V", PovValue::ofVector({4, 5}));
    context.define("Huge", PovValue::ofReal(3e9));

    enum Reader { REAL, INTEGER, VECTOR };
    struct Case {
        Reader reader;
        const char* text;
        bool read;
        double real;             // REAL and INTEGER
        std::vector<float> vector; // VECTOR
        const char* rest;
        const char* error;
    };
    // Hexadecimal integers take no sign, so "-0x10" yields 0 and leaves "x10". In the last row "2"
    // is no vector but does pass as a name, since names may start with a digit, hence the message
    // about a symbol.
    const Case cases[] = {
        {REAL, "R}", true, 2.75, {}, "}", nullptr},
        {REAL, "7 R", true, 7, {}, " R", nullptr},
        {REAL, "V", false, 0, {}, "V", nullptr},
        {REAL, " translate", false, 0, {}, "translate", nullptr},
        {REAL, "r", false, 0, {}, "", "undefined symbol <r> found; expected real"},
        {REAL, "<1>", false, 0, {}, "<1>", nullptr},
        {INTEGER, "0x1F,", true, 31, {}, ",", nullptr},
        {INTEGER, "0Xff", true, 255, {}, "", nullptr},
        {INTEGER, "010", true, 10, {}, "", nullptr},
        {INTEGER, "-12", true, -12, {}, "", nullptr},
        {INTEGER, "+3", true, 3, {}, "", nullptr},
        {INTEGER, "0xg", true, 0, {}, "xg", nullptr},
        {INTEGER, "-0x10", true, 0, {}, "x10", nullptr},
        {INTEGER, "1.5", true, 1, {}, ".5", nullptr},
        {INTEGER, "2147483647", true, 2147483647.0, {}, "", nullptr},
        {INTEGER, "-2147483648", true, -2147483648.0, {}, "", nullptr},
        {INTEGER, "R", true, 2, {}, "", nullptr},
        {INTEGER, "N", true, -2, {}, "", nullptr},
        {INTEGER, "}", false, 7, {}, "}", nullptr},
        {INTEGER, "translate", false, 7, {}, "translate", nullptr},
        {INTEGER, "V", false, 7, {}, "V", nullptr},
        {INTEGER, "foo", false, 7, {}, "", "undefined symbol <foo> found; expected integer"},
        {INTEGER, "2147483648", false, 7, {}, "", "number '2147483648' is out of range"},
        {INTEGER, "0x80000000", false, 7, {}, "", "number '0x80000000' is out of range"},
        {INTEGER, "99999999999999999999999", false, 7, {}, "",
         "number '99999999999999999999999' is out of range"},
        {INTEGER, "Huge", false, 7, {}, "", "number '3e+09' is out of range"},
        {VECTOR, "x", true, 0, {1, 0, 0}, "", nullptr},
        {VECTOR, "z}", true, 0, {0, 0, 1}, "}", nullptr},
        {VECTOR, "V", true, 0, {4, 5}, "", nullptr},
        {VECTOR, "<1,2>", true, 0, {1, 2}, "", nullptr},
        {VECTOR, "R", false, 0, {}, "R", nullptr},
        {VECTOR, "scale", false, 0, {}, "scale", nullptr},
        {VECTOR, "X", false, 0, {}, "", "undefined symbol <X> found; expected vector"},
        {VECTOR, "2", false, 0, {}, "", "undefined symbol <2> found; expected vector"},
    };
    for (const Case& c : cases) {
        Scan scan(c.text);
        double real = 0.0;
        // The refused INTEGER rows expect this 7 back, so a refusal must leave the output as it
        // was.
        int32_t integer = 7;
        std::vector<float> vector;
        bool read = false;
        try {
            switch (c.reader) {
            case REAL: read = scan.scanner.readReal(context, real); break;
            case INTEGER: read = scan.scanner.readInteger(context, integer); break;
            case VECTOR: read = scan.scanner.readVector(context, vector); break;
            }
            EXPECT_EQ(c.error, nullptr) << "no error for " << c.text;
        } catch (const std::runtime_error& error) {
            // Stops the test at once, since the next line would compare a string with a null
            // pointer.
            ASSERT_NE(c.error, nullptr) << c.text << ": " << error.what();
            EXPECT_EQ(std::string(error.what()), c.error);
            continue;
        }
        EXPECT_EQ(read, c.read) << c.text;
        EXPECT_EQ(scan.rest(), c.rest) << c.text;
        if (c.reader == REAL && read) {
            EXPECT_DOUBLE_EQ(real, c.real) << c.text;
        }
        if (c.reader == INTEGER) {
            EXPECT_EQ(integer, static_cast<int32_t>(c.real)) << c.text;
        }
        if (c.reader == VECTOR && read) {
            EXPECT_EQ(vector, c.vector) << c.text;
        }
    }
}

// Unlike keywords, symbol names keep their case. An unknown name gives a value of kind
// VALUE_UNDEFINED instead of an error, and a second define replaces value and kind together.
TEST(PovContextTest, NamesAreCaseSensitiveAndRedefinable)
{
    PovContext context;
    EXPECT_EQ(context.lookup("Ball").kind, VALUE_UNDEFINED);
    context.define("Ball", PovValue::ofReal(1));
    EXPECT_EQ(context.lookup("Ball").kind, VALUE_REAL);
    EXPECT_EQ(context.lookup("ball").kind, VALUE_UNDEFINED);
    EXPECT_EQ(context.lookup("BALL").kind, VALUE_UNDEFINED);
    context.define("Ball", PovValue::ofVector({1, 2, 3}));
    const PovValue value = context.lookup("Ball");
    EXPECT_EQ(value.kind, VALUE_VECTOR);
    EXPECT_EQ(value.vector, (std::vector<float>{1, 2, 3}));
}

// The block is already open when skipBlock starts, so it ends just behind the first unmatched
// closing brace. In " { } } x" the depth goes from one to two, back to one and then to zero,
// leaving " x".
TEST(PovScanner, SkipsBlocksCountingBracesOutsideComments)
{
    struct Case {
        const char* text; // after the opening brace
        const char* rest; // nullptr: "unexpected end of file"
    };
    const Case cases[] = {
        {"a } b", " b"},
        {" { } } x", " x"},
        {"}", ""}, // the closing brace is the last character
        {"location <0,0,-5> look_at <0,0,0> }", ""},
        {"/* } */ } x", " x"},
        {"// }\n } x", " x"},
        {"\" } \" } x", " \" } x"}, // braces in strings count
        {"// } unterminated", " unterminated"},
        {"{ { } } }", ""},
        {"", nullptr},
        {"   ", nullptr},
        {"{", nullptr},
        {"a { b }", nullptr},
        {"a { b", nullptr},
        {"/* } ", " "}, // an unterminated comment is no comment
    };
    for (const Case& c : cases) {
        Scan scan(c.text);
        if (c.rest == nullptr) {
            try {
                scan.scanner.skipBlock();
                ADD_FAILURE() << "no error for " << c.text;
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(std::string(error.what()), "unexpected end of file") << c.text;
            }
        } else {
            EXPECT_NO_THROW(scan.scanner.skipBlock()) << c.text;
            EXPECT_EQ(scan.rest(), c.rest) << c.text;
        }
    }
}

TEST(PovScanner, TextEndsAtTheFirstNulByte)
{
    // The length is given because a string built from the bare literal would end at the NUL: six
    // letters, the NUL and nine more characters make 16.
    const std::string text("sphere\0{ <1,2,3>", 16);
    // The bytes behind the inner NUL belong to the block, so here a scanner that reads on is
    // caught by the expectations, not by the address sanitizer.
    ExactText exact(text);
    CSpaceConsumer consumer;

    PovScanner words(exact.get(), &consumer);
    std::string name;
    EXPECT_TRUE(words.readIdentifier(name));
    EXPECT_EQ(name, "sphere");
    EXPECT_TRUE(words.atEnd());
    words.advance(); // never steps over the end
    EXPECT_TRUE(words.atEnd());
    EXPECT_FALSE(words.matchText("{", true));
    EXPECT_FALSE(words.consume());

    PovScanner keyword(exact.get(), &consumer);
    EXPECT_FALSE(keyword.matchText("sphere{", true));
    EXPECT_EQ(keyword.position(), exact.get());

    const std::string numbers("<1,\0 2>", 7);
    ExactText vectorText(numbers);
    PovScanner vector(vectorText.get(), &consumer);
    std::vector<float> v;
    EXPECT_TRUE(vector.readVectorLiteral(v));
    EXPECT_EQ(v, std::vector<float>{1});
    EXPECT_TRUE(vector.atEnd());
}

// A caller can try a parse on a copy and assign the copy back only when it succeeds; until then
// the original does not move.
TEST(PovScanner, CopiesBacktrack)
{
    Scan scan("box { <0,0,0>, <1,1,1> }");
    PovScanner trial = scan.scanner;
    EXPECT_TRUE(trial.matchKeyword("box"));
    EXPECT_EQ(scan.rest(), "box { <0,0,0>, <1,1,1> }");
    scan.scanner = trial;
    EXPECT_EQ(scan.rest(), " { <0,0,0>, <1,1,1> }");
    // Fails to compile when a new field makes the scanner larger, which each trial copy would then
    // have to carry.
    static_assert(sizeof(PovScanner) == 2 * sizeof(void*), "a scanner is two words");
}

} // namespace
