/*
 * Checks how transformations and attribute blocks after a statement's arguments are read. Most
 * cases parse a whole text and look at the recorded transforms, the warnings or the error message;
 * one test calls readTransformation directly to see where it leaves the scanner. Three outcomes
 * are told apart: a modifier that is read, a word that ends the modifiers so that the statement
 * fails with a warning, and malformed input that ends the parse with an error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "csg/csgtransform.h"
#include "math/matrix4.h"
#include "pov/povconsumer.h"
#include "pov/povcontext.h"
#include "pov/povmodifiers.h"
#include "pov/povscanner.h"
#include "povtestsupport.h"

using povtest::child;
using povtest::describe;

namespace {

struct Mapping {
    Vec3 from;
    Vec3 to;
};

// Attribute blocks leave no entry in `transforms`. The stored types and the composite are both
// checked, because the types alone would not show a wrong multiplication order.
TEST(PovModifiers, RecordTransformationsInTheOrderWrittenAndSkipAttributeBlocks)
{
    struct Case {
        std::string text; // the statement whose transformations are checked is the last child
        std::vector<int32_t> types;
        std::vector<Mapping> forward; // points through the composite transform
    };
    // The first transformation written acts first: scale 2 then translate 1 sends x=1 to 1*2+1=3,
    // while the reverse order gives (1+1)*2=4. Zero rotations and translations are still recorded,
    // as TRANSFORM_NONE, but a scale by <1,1,1> stays TRANSFORM_SCALE.
    const Case cases[] = {
        {"sphere { <0,0,0>, 1 finish { phong 1 } scale <2,2,2> texture { T { } } translate x }",
         {TRANSFORM_SCALE, TRANSFORM_TRANSLATE},
         {{{1, 0, 0}, {3, 0, 0}}}},
        {"box { <0,0,0>, <1,1,1> scale <2,2,2> translate <1,0,0> }",
         {TRANSFORM_SCALE, TRANSFORM_TRANSLATE},
         {{{1, 0, 0}, {3, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}}},
        {"box { <0,0,0>, <1,1,1> translate <1,0,0> scale <2,2,2> }",
         {TRANSFORM_TRANSLATE, TRANSFORM_SCALE},
         {{{1, 0, 0}, {4, 0, 0}}}},
        {"box { <0,0,0>, <1,1,1> rotate <90,0,0> }", {TRANSFORM_ROTATE}, {{{0, 1, 0}, {0, 0, -1}}}},
        {"box { <0,0,0>, <1,1,1> ROTATE <0,0,90> Translate <0,0,5> }",
         {TRANSFORM_ROTATE, TRANSFORM_TRANSLATE},
         {{{1, 0, 0}, {0, -1, 5}}}},
        {"box { <0,0,0>, <1,1,1> SCALE <1,2,3> }", {TRANSFORM_SCALE}, {{{1, 1, 1}, {1, 2, 3}}}},
        {"box { <0,0,0>, <1,1,1> scale <-1,1,1> }", {TRANSFORM_SCALE}, {{{1, 2, 3}, {-1, 2, 3}}}},
        {"box { <0,0,0>, <1,1,1> rotate <0,0,0> translate <0,0,0> scale <1,1,1> }",
         {TRANSFORM_NONE, TRANSFORM_NONE, TRANSFORM_SCALE},
         {{{1, 2, 3}, {1, 2, 3}}}},
        {"#declare V = <1,2,3> box { <0,0,0>, <1,1,1> translate V translate y }",
         {TRANSFORM_TRANSLATE, TRANSFORM_TRANSLATE},
         {{{0, 0, 0}, {1, 3, 3}}}},
        {"box { <0,0,0>, <1,1,1> material { texture { pigment { rgb 1 } } } finish{}texture{} }", {}, {}},
        {"union { box { <0,0,0>, <1,1,1> } translate <0,4,0> scale <1,2,1> }",
         {TRANSFORM_TRANSLATE, TRANSFORM_SCALE},
         {{{0, 0, 0}, {0, 8, 0}}}},
    };
    for (const Case& c : cases) {
        povtest::Parsed parsed = povtest::parse(c.text);
        ASSERT_NE(parsed.scene, nullptr);
        ASSERT_FALSE(parsed.scene->objects.empty()) << c.text << parsed.warnings;
        // A #declare adds a child of its own ahead of the box, so the first child could be the
        // wrong one.
        const CsgObject* object = parsed.scene->objects.back().get();
        std::vector<int32_t> types;
        for (const auto& t : object->transforms)
            types.push_back(t->type);
        EXPECT_EQ(types, c.types) << c.text;
        const MatrixPair composite = object->transform();
        for (const Mapping& m : c.forward) {
            const Vec3 there = transformPoint(m.from, composite.forward);
            EXPECT_NEAR(there.x, m.to.x, 1e-5) << c.text;
            EXPECT_NEAR(there.y, m.to.y, 1e-5) << c.text;
            EXPECT_NEAR(there.z, m.to.z, 1e-5) << c.text;
            // Starting from the computed image, not from `m.to`, checks that the two matrices undo
            // each other.
            const Vec3 back = transformPoint(there, composite.inverse);
            EXPECT_NEAR(back.x, m.from.x, 1e-5) << c.text;
            EXPECT_NEAR(back.y, m.from.y, 1e-5) << c.text;
            EXPECT_NEAR(back.z, m.from.z, 1e-5) << c.text;
        }
    }
}

// A failed top-level statement is dropped and the scene ends there, which leaves an empty union.
// Words must match whole, so `scaled` is not `scale`, and a transformation keyword without its
// vector is no modifier.
TEST(PovModifiers, AnythingElseEndsTheModifiers)
{
    // The statement then needs its "}" right there, and fails without one.
    const char* failing[] = {
        "box { <0,0,0>, <1,1,1> rotate }",
        "box { <0,0,0>, <1,1,1> translate , }",
        "box { <0,0,0>, <1,1,1> pigment { rgb 1 } }",
        "box { <0,0,0>, <1,1,1> normal { bumps } }",
        "box { <0,0,0>, <1,1,1> no_shadow }",
        "box { <0,0,0>, <1,1,1> fncylinder }",
        "box { <0,0,0>, <1,1,1> scaled <1,1,1> }",
        "box { <0,0,0>, <1,1,1> scale }",
        "box { <0,0,0>, <1,1,1> matrix }",
        "box { <0,0,0>, <1,1,1> translate <1,0,0> box { <0,0,0>, <1,1,1> } }",
    };
    for (const char* text : failing) {
        povtest::Parsed parsed = povtest::parse(text);
        EXPECT_EQ(describe(parsed.scene.get()), "union()") << text;
        EXPECT_NE(parsed.warnings, "") << text;
    }
}

// Success leaves the scanner just behind the vector. Failure puts it back before any leading
// space, so the caller can try the same text as something else.
TEST(PovModifiers, ReadTransformationLeavesTheScannerOnFailure)
{
    PovContext context;
    // Without this the `x` in `translate x` would be an undefined symbol.
    definePredefinedSymbols(context);
    struct Case {
        const char* text;
        bool read;
        const char* rest;
    };
    const Case cases[] = {
        {" scale <1,2,3> }", true, " }"},
        {"translate x}", true, "}"},
        {" scale }", false, " scale }"},
        {"rotate", false, "rotate"},
        {" rotate <", true, ""}, // an empty vector: a rotation by nothing
        {"finish { }", false, "finish { }"},
    };
    for (const Case& c : cases) {
        povtest::ExactText text(c.text);
        CSpaceConsumer consumer;
        PovScanner scanner(text.get(), &consumer);
        std::unique_ptr<CsgTransform> transform(readTransformation(context, scanner));
        EXPECT_EQ(transform != nullptr, c.read) << c.text;
        EXPECT_EQ(std::string(scanner.position()), c.rest) << c.text;
    }
}

TEST(PovModifiers, AttributeErrors)
{
    struct Case {
        const char* text;
        const char* error;
    };
    // A factor close to zero counts as zero, as 0.000001 does, and a missing component reads as 0.
    // `matrix` is an error here because a vector follows it; in `matrix }` it merely ends the
    // modifiers.
    const Case cases[] = {
        {"box { <0,0,0>, <1,1,1> texture T }", "expected { to follow 'finish', 'material' or 'texture'"},
        {"box { <0,0,0>, <1,1,1> MATERIAL }", "expected { to follow 'finish', 'material' or 'texture'"},
        {"box { <0,0,0>, <1,1,1> texture { pigment { rgb 1 }", "unexpected end of file"},
        {"box { <0,0,0>, <1,1,1> scale 2 }", "undefined symbol <2> found; expected vector"},
        {"box { <0,0,0>, <1,1,1> scale <1,0.000001,1> }", "scaling by zero not allowed."},
        {"box { <0,0,0>, <1,1,1> matrix <1,2> }",
         "The 'matrix' keyword is not yet supported in transformations."},
        {"box { <0,0,0>, <1,1,1> scale <2,3> }", "scaling by zero not allowed."}, // z is 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(povtest::parseError(c.text), c.error) << c.text;
}

} // namespace
