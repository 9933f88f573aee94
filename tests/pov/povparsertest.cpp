/*
 * Exercises the statement parser from single statements up to whole scenes. Some tests drive a
 * PovParser by hand over a scanner and compare the returned object and the text left unread;
 * others parse a complete text and compare the shape of the scene, the warnings or the error
 * message. Failure takes two forms: a statement that is not understood gives null, and a warning
 * at scene level, while a definite error ends the parse with a message.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "csg/csgtransform.h"
#include "pov/povconsumer.h"
#include "pov/povcontext.h"
#include "pov/povparser.h"
#include "pov/povscanner.h"
#include "povtestsupport.h"

using povtest::describe;
using povtest::ExactText;

namespace {

// The quotes are part of the directive; without the opening one the parser reports a syntax error.
std::string includeOf(const std::string& fixture)
{
    return "#include \"" + povtest::dataPath(fixture) + "\"";
}

// Parses one statement instead of a scene, so that settings such as a camera, which do not show up
// among a scene's children, can be examined as objects too.
TEST(PovParserTest, EveryStatementKeywordDispatchesToItsParser)
{
    struct Case {
        std::string text;
        std::string shape;
        std::string rest;
        // Expected isSceneSetting(). A #declare adds no shape either, but gives a null object that
        // is not a setting.
        bool setting = false;
    };
    // A shape is the type name with its children in brackets. An include gives a union of what the
    // other file holds, here a null and a box. Groups may be empty, and keywords match in any
    // letter case.
    const Case cases[] = {
        {"sphere { <0,0,0>, 1 } x", "sphere", " x"},
        {"plane { <0,1,0>, 0 }", "plane", ""},
        {"box { <0,0,0>, <1,1,1> }", "box", ""},
        {"cylinder { <0,0,0>, <0,1,0>, 1 }", "cylinder", ""},
        {"cone { <0,0,0>, 1, <0,1,0>, 0 }", "cone", ""},
        {"torus { 2, 0.5 }", "torus", ""},
        {"pyramid { <0,0,0>, <1,1,1> }", "pyramid", ""},
        {"wedge { <0,0,0>, <1,1,1> }", "wedge", ""},
        {"inverse { box { <0,0,0>, <1,1,1> } }", "inverse(box)", ""},
        {"object { box { <0,0,0>, <1,1,1> } }", "object(box)", ""},
        {"union { box { <0,0,0>, <1,1,1> } }", "union(box)", ""},
        {"intersection { }", "intersection()", ""},
        {"difference { }", "difference()", ""},
        {"symmetric_difference { }", "symmetric_difference()", ""},
        {"merge { }", "merge()", ""},
        {"_reconstruct { box { <0,0,0>, <1,1,1> } }", "_reconstruct(box)", ""},
        {"camera { location <0,0,-5> look_at <0,0,0> }", "camera", "", true},
        {"light_source { <0,0,0> color rgb <1,1,1> }", "light_source", "", true},
        {"pigment { rgb 1 }", "pigment", "", true},
        {"finish { phong 1 }", "finish", "", true},
        {"global_settings { assumed_gamma 1 }", "global_settings", "", true},
        {"default { finish { ambient 0 } }", "default", "", true},
        {"texture { T }", "texture", "", true},
        {"background { rgb 0 }", "background", "", true},
        {"material { M }", "material", "", true},
        {"#declare A = 1 x", "null", " x"},
        {includeOf("pov_include_ball.pov") + " x", "union(null,box)", " x"},
        {"Sphere{<0,0,0>,1}", "sphere", ""},
        {"UNION { }", "union()", ""},
    };
    for (const Case& c : cases) {
        // Names declared by one text, such as A, must not be visible to the next.
        PovContext context;
        definePredefinedSymbols(context);
        PovParser parser;
        ExactText text(c.text);
        CSpaceConsumer consumer;
        PovScanner scanner(text.get(), &consumer);
        std::unique_ptr<CsgObject> object(parser.parse(context, &parser, nullptr, scanner, CSG_NONE));
        EXPECT_EQ(describe(object.get()), c.shape) << c.text;
        EXPECT_EQ(std::string(scanner.position()), c.rest) << c.text;
        // EXPECT_EQ does not stop the test, so a null object has to be kept from this call.
        if (object) {
            EXPECT_EQ(object->isSceneSetting(), c.setting) << c.text;
        }
    }
}

// A failed statement gives nothing back but keeps its keyword consumed, so an
// enclosing group goes on reading after the keyword; without a keyword the
// scanner does not move.
TEST(PovParserTest, FailedStatementConsumesOnlyItsKeyword)
{
    struct Case {
        const char* text;
        const char* rest;
    };
    // Arguments already read are given back: `sphere { <0,0,0>, 1, 24 }` fails at the comma after
    // the radius, and the scanner returns to the space after `sphere`. A child after `translate x`
    // makes the whole union fail in the same way. `fncylinder` and `rotate` are reserved words
    // that start no statement.
    const Case cases[] = {
        {"sphere", ""},
        {"sphere {", " {"},
        {"sphere <0,0,0>, 1 }", " <0,0,0>, 1 }"},
        {"sphere { <0,0,0> 1 }", " { <0,0,0> 1 }"},
        {"sphere { <0,0,0>, 1, 24 }", " { <0,0,0>, 1, 24 }"},
        {"sphere { <0,0,0>, 1 pigment { rgb 1 } }", " { <0,0,0>, 1 pigment { rgb 1 } }"},
        {"sphere { <1 2>, 1 }", " { <1 2>, 1 }"},
        {"box { <0,0,0>, <1,1,1> rotate }", " { <0,0,0>, <1,1,1> rotate }"},
        {"union { sphere { <0,0,0>, 1 } translate x sphere { <0,0,0>, 1 } }",
         " { sphere { <0,0,0>, 1 } translate x sphere { <0,0,0>, 1 } }"},
        {"object { sphere { <0,0,0>, 1 } sphere { <0,0,0>, 1 } }",
         " { sphere { <0,0,0>, 1 } sphere { <0,0,0>, 1 } }"},
        {"fncylinder { }", "fncylinder { }"},
        {"rotate <1,0,0>", "rotate <1,0,0>"},
        {"spheres { <0,0,0>, 1 }", "spheres { <0,0,0>, 1 }"},
        {"; sphere { <0,0,0>, 1 }", "; sphere { <0,0,0>, 1 }"},
        {"", ""},
    };
    for (const Case& c : cases) {
        PovContext context;
        definePredefinedSymbols(context);
        PovParser parser;
        ExactText text(c.text);
        CSpaceConsumer consumer;
        PovScanner scanner(text.get(), &consumer);
        std::unique_ptr<CsgObject> object(parser.parse(context, &parser, nullptr, scanner, CSG_NONE));
        EXPECT_EQ(object, nullptr) << c.text;
        EXPECT_EQ(std::string(scanner.position()), c.rest) << c.text;
    }
}

TEST(PovParserTest, SceneKeepsTheStatementsBeforeTheFirstThatFails)
{
    struct Case {
        const char* text;
        const char* shape;
    };
    // `union { sphere translate <1,0,0> }` gives an empty inner union: the sphere fails with its
    // keyword consumed, then `translate <1,0,0>` is read as the union's own transformation. A
    // pigment directly in a union is a statement and passes, but in a sphere it is no modifier, so
    // the sphere fails and the scene ends before the box.
    const Case cases[] = {
        {"", "union()"},
        {"  // only comments\n /* here */ ", "union()"},
        {"camera { location <0,0,-5> look_at <0,0,0> }", "union()"},
        {"sphere { <0,0,0>, 1 } box { <0,0,0>, <1,1,1> }", "union(sphere,box)"},
        {"sphere { <0,0,0>, 1 } stray sphere { <0,0,0>, 1 }", "union(sphere)"},
        {"sphere { <0,0,0>, 1 };", "union(sphere)"},
        {"sphere { <0,0,0>, 1 }\n}\nbox { <0,0,0>, <1,1,1> }", "union(sphere)"},
        {"union { sphere { <0,0,0>, 1 } pigment { rgb 1 } }", "union(union(sphere))"},
        {"sphere { <0,0,0>, 1 pigment { rgb 1 } } box { <0,0,0>, <1,1,1> }", "union()"},
        {"box { <0,0,0>, <1,1,1> } fncylinder { } box { <0,0,0>, <1,1,1> }", "union(box)"},
        {"#declare A = 1 SPHERE { <0,0,0>, A }", "union(null,sphere)"},
        {"_reconstruct { box { <0,0,0>, <1,1,1> } }", "union(_reconstruct(box))"},
        {"union { sphere translate <1,0,0> }", "union(union())"},
    };
    for (const Case& c : cases) {
        povtest::Parsed parsed = povtest::parse(c.text);
        ASSERT_NE(parsed.scene, nullptr) << c.text;
        EXPECT_EQ(describe(parsed.scene.get()), c.shape) << c.text;
        // The top-level union is the root of the tree and carries no transformation of its own.
        EXPECT_EQ(parsed.scene->parent, nullptr);
        EXPECT_TRUE(parsed.scene->transforms.empty());
    }
}

// Optional arguments depend on this. In `sphere { <0,0,0>, 1 translate <1,0,0> }` the attempt to
// read an integer returns false with the scanner unmoved, and the modifiers can then read the same
// word. An undefined name would end the parse instead.
TEST(PovParserTest, ReservedWordsReadAsNoValue)
{
    const char* reserved[] = {
        "scale", "rotate", "translate", "sphere", "plane", "box", "cylinder", "cone", "torus",
        "wedge", "pyramid", "fncylinder", "model", "height_map", "inverse", "object", "union",
        "intersection", "difference", "symmetric_difference", "merge", "_reconstruct", "camera",
        "light_source", "pigment", "finish", "material", "global_settings", "default", "texture",
        "background", "#declare", "#include",
    };
    PovContext context;
    definePredefinedSymbols(context);
    for (const char* word : reserved) {
        const PovValue value = context.lookup(word);
        EXPECT_EQ(value.kind, VALUE_RESERVED) << word;
        EXPECT_EQ(value.name, word);
        CSpaceConsumer consumer;
        ExactText text(word);
        PovScanner scanner(text.get(), &consumer);
        double real = 0.0;
        int32_t integer = 0;
        std::vector<float> vector;
        if (word[0] != '#') { // an identifier never starts with '#'
            EXPECT_FALSE(scanner.readReal(context, real)) << word;
            EXPECT_FALSE(scanner.readInteger(context, integer)) << word;
            EXPECT_FALSE(scanner.readVector(context, vector)) << word;
            EXPECT_EQ(scanner.position(), text.get()) << word;
        }
    }
    // lookup() is case-sensitive, so `Scale` is undefined here although statements accept keywords
    // in any letter case.
    for (const char* word : {"matrix", "open", "normal", "Scale"}) {
        EXPECT_EQ(context.lookup(word).kind, VALUE_UNDEFINED) << word;
    }
    // "matrix" is not reserved: where an optional value may stand, it is an
    // undefined symbol.
    EXPECT_EQ(povtest::parseError("sphere { <0,0,0>, 1 matrix }"),
              "undefined symbol <matrix> found; expected integer");
}

// An include sets x back to <1,0,0> in the context it shares with the including text, and the
// earlier value does not return afterwards. The declared <0,0,1> therefore moves the first sphere
// alone, not the included one or the one after it.
TEST(PovParserTest, PredefinedVectorsAreRedefinedForEveryText)
{
    const std::string text = "#declare x = <0,0,1>\n"
                             "sphere { <0,0,0>, 1 translate x }\n" +
                             includeOf("pov_include_usex.pov") +
                             "\nsphere { <0,0,0>, 1 translate x }\n";
    povtest::Parsed parsed = povtest::parse(text);
    // The indexes and the static_cast below are valid for exactly this shape, so a mismatch must
    // stop the test.
    ASSERT_EQ(describe(parsed.scene.get()), "union(null,sphere,union(sphere),sphere)");
    // Child 0 is the null object left by #declare.
    const CsgObject* spheres[] = {
        povtest::child(parsed.scene.get(), 1),
        povtest::child(static_cast<CsgGroup*>(povtest::child(parsed.scene.get(), 2)), 0),
        povtest::child(parsed.scene.get(), 3),
    };
    const Vec3 expected[] = {{0, 0, 1}, {1, 0, 0}, {1, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(spheres[i]->transforms.size(), 1u);
        EXPECT_EQ(spheres[i]->transforms[0]->type, TRANSFORM_TRANSLATE);
        EXPECT_EQ(spheres[i]->transforms[0]->vector, expected[i]) << i;
    }
}

TEST(PovParserTest, EveryErrorEndsTheParseWithItsMessage)
{
    // Opens 100000 unions and closes none, so the depth limit has to be reported before the
    // missing braces are.
    const std::string deepUnions = [] {
        std::string s;
        for (int i = 0; i < 100000; ++i)
            s += "union {";
        return s;
    }();
    struct Case {
        std::string text;
        std::string message;
    };
    // A solid is refused when one extent is zero: `<0,0,0>, <1,0,1>` measures 1, 0 and 1, so the
    // box has no volume. In `object { R }` the symbol exists but is a number, hence a different
    // message from `object { Nothing }`. A missing and an empty include file share one message.
    const Case cases[] = {
        {"camera { location <0,0,0>", "unexpected end of file"},
        {"sphere { <0,0,0>, Radius }", "undefined symbol <Radius> found; expected real"},
        {"sphere { <0,0,0>, 0 }", "cannot create sphere; radius is zero."},
        {"cylinder { <1,1,1>, <1,1,1>, 1 }", "cannot create cylinder; length is zero."},
        {"cylinder { <0,0,0>, <0,1,0>, 0 }", "cannot create cylinder; radius is zero."},
        {"box { <0,0,0>, <1,0,1> }", "cannot create box; volume is zero."},
        {"pyramid { <0,0,0>, <0,1,1> }", "cannot create pyramid; volume is zero."},
        {"wedge { <0,0,0>, <1,1,0> }", "cannot create wedge; volume is zero."},
        {"object { }", "unable to parse 'object {' reference or subobject"},
        {"object { Nothing }", "parsing 'object {': undefined symbol <Nothing> found"},
        {"#declare R = 2 object { R }", "parsing 'object {': symbol <R> does not refer to an object"},
        {"#declare = 2", "parsing #declare, expected identifier"},
        {"#declare A 2", "parsing #declare, expected '='"},
        {"#declare B = sphere { <0,0,0>, 1 } #declare A = B",
         "parsing #declare, unable to discern value type"},
        {"#include pov_include_ball.pov", "parsing #include syntax error : expected opening quote"},
        {"#include \"pov_include\nball.pov\"",
         "parsing #include syntax error : illegal new line/carriage return in path"},
        {"#include \"pov_include_ball.pov", "parsing #include error : unexpected end of file"},
        {"#include \"pov_does_not_exist.pov\"", "#include : file is not found or empty"},
        {includeOf("pov_include_empty.pov"), "#include : file is not found or empty"},
        {"sphere { <0,0,0>, 1 scale <1,1,0> }", "scaling by zero not allowed."},
        {"box { <0,0,0>, <1,1,1> matrix <1,0,0, 0,1,0, 0,0,1, 0,0,0> }",
         "The 'matrix' keyword is not yet supported in transformations."},
        {"sphere { <0,0,0>, 1 finish phong 1 }",
         "expected { to follow 'finish', 'material' or 'texture'"},
        // Bad input beyond the statement language itself.
        {"sphere { <0,0,1e999>, 1 }", "number '1e999' is out of range"},
        {deepUnions, "statements nested deeper than 1000 levels"},
    };
    // deepUnions is 700000 characters long, 7 for each `union {`, so a failure prints the first
    // 60.
    for (const Case& c : cases)
        EXPECT_EQ(povtest::parseError(c.text), c.message) << c.text.substr(0, 60);
}

// The limit counts nested statements of different kinds, object and #declare as well as union, and
// includes the innermost one. The scene's own top-level union is not counted.
TEST(PovParserTest, NestingIsBoundedAtAThousandStatements)
{
    // An opener ending in a brace gets one closing brace per level. `#declare A =` has nothing to
    // close, so its copies simply chain in front of the box.
    const auto nested = [](const std::string& open, int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i)
            s += open + " ";
        s += "box { <0,0,0>, <1,1,1> }";
        if (open.back() == '{')
            for (int i = 0; i < depth; ++i)
                s += " }";
        return s;
    };
    povtest::Parsed ok = povtest::parse(nested("union {", 999)); // the box is statement 1000
    const CsgObject* inner = ok.scene.get();
    int depth = 0;
    // Walks down through single children until the cast gives null, which happens at the box.
    while (const auto* group = dynamic_cast<const CsgGroup*>(inner)) {
        ASSERT_EQ(group->objects.size(), 1u);
        inner = group->objects[0].get();
        ++depth;
    }
    EXPECT_EQ(depth, 1000); // the top-level union and 999 statements
    EXPECT_EQ(describe(inner), "box");
    EXPECT_EQ(ok.warnings, "");

    // A thousand groups with nothing in the innermost one are within the bound.
    const std::string empty = [] {
        std::string s;
        for (int i = 0; i < 1000; ++i)
            s += "union {";
        return s + std::string(1000, '}');
    }();
    // Looking for a child in the 1000th union and finding `}` there does not count as level 1001.
    EXPECT_EQ(povtest::parseError(empty), "");

    const std::string tooDeep = "statements nested deeper than 1000 levels";
    // With 1000 unions around it the box is statement 1001.
    EXPECT_EQ(povtest::parseError(nested("union {", 1000)), tooDeep);
    EXPECT_EQ(povtest::parseError(nested("object {", 100000)), tooDeep);
    EXPECT_EQ(povtest::parseError(nested("#declare A =", 100000)), tooDeep);

    // Braces inside a skipped block do not nest statements.
    std::string camera = "camera {" + std::string(100000, '{') + std::string(100001, '}');
    // The camera's own brace and the 100000 inside it make 100001 to close, so the box is found if
    // the skip counts them all. The camera is a setting and is not listed.
    EXPECT_EQ(describe(povtest::parse(camera + " box { <0,0,0>, <1,1,1> }").scene.get()),
              "union(box)");
}

// White space and complete comments may follow the last statement without a warning. The warning
// names the place where reading got stuck, not the one the scanner returns to: for a sphere with a
// pigment that is the word `pigment`, though the scanner goes back to just after `sphere`.
TEST(PovParserTest, WarnsWhereTheStatementsStopBeforeTheEnd)
{
    struct Case {
        std::string text;
        std::string warning; // "" for none
    };
    const std::string tail = "; the rest of the file is ignored\n";
    const Case cases[] = {
        {"sphere { <0,0,0>, 1 }\n", ""},
        {"sphere { <0,0,0>, 1 } // last line without a line feed", ""},
        {"/* c */\n\n", ""},
        {"", ""},
        {"sphere { <0,0,0>, 1 }\nunion {\n  box { <0,0,0>, <1,1,1>\n    pigment { rgb 1 } }\n}\n",
         "warning: scene.pov:4:5: statement not understood near 'pigment'" + tail},
        {"sphere { <0,0,0>, 1\n    pigment { rgb 1 } }",
         "warning: scene.pov:2:5: statement not understood near 'pigment'" + tail},
        {"foo", "warning: scene.pov:1:1: statement not understood near 'foo'" + tail},
        {"box { <0,0,0>, <1,1,1> } ;", "warning: scene.pov:1:26: statement not understood near ';'" + tail},
        {"\r\n\r\n  #foo", "warning: scene.pov:3:3: statement not understood near '#foo'" + tail},
        {"\rsphere { <0,0,0> 1 }", "warning: scene.pov:2:18: statement not understood near '1'" + tail},
        {"box { <0,0,0>, <1,1,1> }\n/* unterminated",
         "warning: scene.pov:2:1: statement not understood near '/*'" + tail},
        {"sphere { <0,0,0>, 1", "warning: scene.pov:1:20: statement not understood near end of file" + tail},
        {"\x01", "warning: scene.pov:1:1: statement not understood near '\\x01'" + tail},
        {std::string(50, 'a'), "warning: scene.pov:1:1: statement not understood near '" +
                                   std::string(40, 'a') + "...'" + tail},
    };
    for (const Case& c : cases) {
        povtest::Parsed parsed = povtest::parse(c.text);
        EXPECT_EQ(parsed.warnings, c.warning) << c.text;
    }
}

// Getting stuck in an included file ends that file alone; the sphere read before that point is
// kept. The main text uses Inner without declaring it, so the name has to outlive the include.
TEST(PovParserTest, WarningForAnIncludedFileNamesThatFile)
{
    const std::string path = povtest::dataPath("pov_include_tail.pov");
    povtest::Parsed parsed = povtest::parse(includeOf("pov_include_tail.pov") +
                                            "\nobject { Inner }\nbox { <0,0,0>, <1,1,1> }\n");
    EXPECT_EQ(parsed.warnings, "warning: " + path +
                                   ":4:3: statement not understood near 'bogus'; the rest of the "
                                   "file is ignored\n");
    // The including file goes on after the include.
    EXPECT_EQ(describe(parsed.scene.get()), "union(union(sphere),object(ref>box),box)");
}

// A null text gives a null scene, unlike an empty text, which gives an empty union.
TEST(PovParserTest, EntryPointsWithoutATextOrAName)
{
    EXPECT_EQ(parseScene(nullptr), nullptr);
    PovContext context;
    EXPECT_EQ(parseSceneText(context, nullptr), nullptr);

    // parseScene() prints its warnings to stderr, so the capture has to start before both calls
    // and end after them.
    testing::internal::CaptureStderr();
    std::unique_ptr<CsgGroup> unnamed(parseScene("box { <0,0,0>, <1,1,1> } oops"));
    std::unique_ptr<CsgGroup> named(parseScene("\n  oops", "a.pov"));
    const std::string printed = testing::internal::GetCapturedStderr();
    // A text parsed without a name is called `<scene>`, and line numbers start again at 1 for the
    // second text.
    EXPECT_EQ(printed,
              "warning: <scene>:1:26: statement not understood near 'oops'; the rest of the file is ignored\n"
              "warning: a.pov:2:3: statement not understood near 'oops'; the rest of the file is ignored\n");
    EXPECT_EQ(describe(unnamed.get()), "union(box)");
    EXPECT_EQ(describe(named.get()), "union()");
}

} // namespace
