/*
 * Checks the arguments of the primitive statements: their order, commas, defaults and optional
 * values. In the first test each case pairs a text with a check; the loop parses the text as a
 * scene, picks out the primitive and hands it, or null, to the check. Small factory lambdas build
 * most of these checks from the expected numbers. The second test covers input that ends in an
 * error message rather than in a missing object.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "povtestsupport.h"

using povtest::as;
using povtest::describe;

namespace {

// EXPECT_FLOAT_EQ allows a few units in the last place of a float. `what` is the source text,
// which tells which case of a table failed.
void expectPoint(const Vec3& actual, const Vec3& expected, const std::string& what)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
    EXPECT_FLOAT_EQ(actual.z, expected.z) << what;
}

TEST(PovPrimitiveParsers, ReadTheArgumentsOfEachPrimitive)
{
    // Each case is one primitive statement at the top of a scene; `check`
    // receives the object (or null when the statement did not parse).
    struct Case {
        std::string text;
        // Must cope with null, because the loop calls it whether or not the statement parsed.
        std::function<void(CsgObject*, const std::string&)> check;
    };
    // The returned check captures the expected values by copy, since it runs after these
    // parameters are gone. When `as` gives null it returns before reading a field.
    const auto sphere = [](Vec3 centre, double radius, int32_t resolution, std::size_t transforms) {
        return [=](CsgObject* o, const std::string& t) {
            auto* s = as<CsgSphere>(o);
            if (!s) return;
            expectPoint(s->centre, centre, t);
            EXPECT_DOUBLE_EQ(s->radius, radius) << t;
            EXPECT_EQ(s->resolution, resolution) << t;
            EXPECT_EQ(s->transforms.size(), transforms) << t;
        };
    };
    // `open` and the two counts are optional in the text; left out, they must come out as false,
    // 32 and 1.
    const auto cylinder = [](Vec3 base, Vec3 cap, double radius, bool open, int32_t segments,
                             int32_t secondCount) {
        return [=](CsgObject* o, const std::string& t) {
            auto* c = as<CsgCylinder>(o);
            if (!c) return;
            expectPoint(c->base, base, t);
            expectPoint(c->cap, cap, t);
            EXPECT_DOUBLE_EQ(c->radius, radius) << t;
            EXPECT_EQ(c->open, open) << t;
            EXPECT_EQ(c->segments, segments) << t;
            EXPECT_EQ(c->secondCount, secondCount) << t;
        };
    };
    // Each radius follows the point it belongs to, here as in the statement.
    const auto cone = [](Vec3 base, double baseRadius, Vec3 cap, double capRadius, bool open,
                         int32_t segments, int32_t secondCount) {
        return [=](CsgObject* o, const std::string& t) {
            auto* c = as<CsgCone>(o);
            if (!c) return;
            expectPoint(c->base, base, t);
            expectPoint(c->cap, cap, t);
            EXPECT_DOUBLE_EQ(c->baseRadius, baseRadius) << t;
            EXPECT_DOUBLE_EQ(c->capRadius, capRadius) << t;
            EXPECT_EQ(c->open, open) << t;
            EXPECT_EQ(c->segments, segments) << t;
            EXPECT_EQ(c->secondCount, secondCount) << t;
        };
    };
    // `tag` is a null pointer that is never read; its type alone picks the class, so box, pyramid
    // and wedge share one check.
    const auto corners = [](auto* tag, Vec3 lo, Vec3 hi) {
        using T = std::remove_pointer_t<decltype(tag)>;
        return [=](CsgObject* o, const std::string& t) {
            auto* b = as<T>(o);
            if (!b) return;
            expectPoint(b->minCorner, lo, t);
            expectPoint(b->maxCorner, hi, t);
        };
    };
    const auto none = [](CsgObject* o, const std::string& t) { EXPECT_EQ(o, nullptr) << t; };

    // N is 8.9 so that its use as an integer shows truncation to 8 and not rounding to 9.
    const std::string declared = "#declare R = 2.5 #declare C = <1,2,3> #declare N = 8.9 ";
    // A centre may be short or long: <1,2> gets z = 0, and the 4 in <1,2,3,4> is dropped. Optional
    // integers may be hexadecimal, 0x18 being 24, and follow without a comma, so `1, 24` fails.
    // Corners are sorted by component: <2,-1,5> and <-3,4,1> give the minimum (-3,-1,1) and the
    // maximum (2,4,5). Negative radii are kept as written, and a cone may have two zero radii.
    const Case cases[] = {
        {"sphere { <1,2,3>, 2 }", sphere({1, 2, 3}, 2, 16, 0)},
        {"sphere { <1,2,3>, 2 8 translate <1,0,0> }", sphere({1, 2, 3}, 2, 8, 1)},
        {"sphere { <0,0,0>, -1 }", sphere({0, 0, 0}, -1, 16, 0)},
        {"sphere { <1,2>, 1 }", sphere({1, 2, 0}, 1, 16, 0)},
        {"sphere { <1,2,3,4>, 1 0x18 }", sphere({1, 2, 3}, 1, 24, 0)},
        {"sphere { x, 1 }", sphere({1, 0, 0}, 1, 16, 0)},
        {declared + "sphere { C, R N }", sphere({1, 2, 3}, 2.5, 8, 0)},
        {"sphere{<0,0,0>,1}", sphere({0, 0, 0}, 1, 16, 0)},
        {"sphere { <0,0,0>, 1, 24 }", none},
        {"sphere { <0,0,0> 1 }", none},
        {"sphere { <0,0,0>, }", none},
        {"sphere { , 1 }", none},
        {"cylinder { <0,0,0>, <0,1,0>, 0.5 }", cylinder({0, 0, 0}, {0, 1, 0}, 0.5, false, 32, 1)},
        {"cylinder { <0,0,0>, <0,1,0>, 0.5 open 12 3 }", cylinder({0, 0, 0}, {0, 1, 0}, 0.5, true, 12, 3)},
        {"cylinder { <0,0,0>, <0,1,0>, 0.5 OPEN }", cylinder({0, 0, 0}, {0, 1, 0}, 0.5, true, 32, 1)},
        {"cylinder { <0,0,0>, <0,1,0>, 0.5 12 }", cylinder({0, 0, 0}, {0, 1, 0}, 0.5, false, 12, 1)},
        {"cylinder { <0,0,0>, <0,1,0>, -1 }", cylinder({0, 0, 0}, {0, 1, 0}, -1, false, 32, 1)},
        {declared + "cylinder { C, <1,2,4>, R N N }", cylinder({1, 2, 3}, {1, 2, 4}, 2.5, false, 8, 8)},
        {"cylinder { <0,0,0>, <0,1,0> 1 }", none},
        {"cylinder { <0,0,0>, <0,1,0>, 1 open 3 4 5 }", none},
        {"cone { <0,0,0>, 1, <0,2,0>, 0 }", cone({0, 0, 0}, 1, {0, 2, 0}, 0, false, 32, 1)},
        {"cone { <0,0,0>, 0, <0,2,0>, 0 }", cone({0, 0, 0}, 0, {0, 2, 0}, 0, false, 32, 1)},
        {"cone { <3,0,0>, 1, <3,2,0>, 0.5 open 6 2 }", cone({3, 0, 0}, 1, {3, 2, 0}, 0.5, true, 6, 2)},
        {"cone { <0,0,0>, 1, <0,2,0> }", none},
        {"cone { <0,0,0>, <0,2,0>, 1, 0 }", none},
        {"box { <0,0,0>, <1,1,1> }", corners((CsgBox*)nullptr, {0, 0, 0}, {1, 1, 1})},
        {"box { <1,1,1>, <0,0,0> }", corners((CsgBox*)nullptr, {0, 0, 0}, {1, 1, 1})},
        {"box { <2,-1,5>, <-3,4,1> }", corners((CsgBox*)nullptr, {-3, -1, 1}, {2, 4, 5})},
        {"pyramid { <0,0,0>, <2,1,4> }", corners((CsgPyramid*)nullptr, {0, 0, 0}, {2, 1, 4})},
        {"wedge { <2,1,4>, <0,0,0> }", corners((CsgWedge*)nullptr, {0, 0, 0}, {2, 1, 4})},
        {"box { <0,0,0> <1,1,1> }", none},
        {"plane { <0,1,0>, 0 }",
         [](CsgObject* o, const std::string& t) {
             auto* p = as<CsgPlane>(o);
             if (!p) return;
             EXPECT_EQ(p->normal, (std::vector<float>{0, 1, 0})) << t;
             EXPECT_DOUBLE_EQ(p->distance, 0) << t;
         }},
        {"plane { <0,1,0,7>, -2.5 }",
         [](CsgObject* o, const std::string& t) {
             auto* p = as<CsgPlane>(o);
             if (!p) return;
             EXPECT_EQ(p->normal, (std::vector<float>{0, 1, 0, 7})) << t; // every component kept
             EXPECT_DOUBLE_EQ(p->distance, -2.5) << t;
         }},
        {"plane { <0,1,0> 0 }", none},
        {"torus { 2, 0.5 }",
         [](CsgObject* o, const std::string& t) {
             auto* p = as<CsgTorus>(o);
             if (!p) return;
             EXPECT_DOUBLE_EQ(p->majorRadius, 2) << t;
             EXPECT_DOUBLE_EQ(p->minorRadius, 0.5) << t;
         }},
        {"torus { 2 0.5 }", none},
    };
    for (const Case& c : cases) {
        povtest::Parsed parsed = povtest::parse(c.text);
        ASSERT_NE(parsed.scene, nullptr);
        // Declarations come first as null children; the primitive is the last child.
        CsgObject* object = nullptr;
        // typeid compares the exact dynamic type. If the scene holds nothing but declarations,
        // `object` stays null.
        for (auto& child : parsed.scene->objects)
            if (typeid(*child) != typeid(CsgNull))
                object = child.get();
        c.check(object, c.text);
        if (object) {
            EXPECT_EQ(object->parent, parsed.scene.get()) << c.text;
        }
        // A failed statement must leave a warning and a parsed one none, so a silent failure is
        // caught here.
        EXPECT_EQ(parsed.warnings.empty(), object != nullptr) << c.text << parsed.warnings;
    }
}

// An optional integer ends quietly at a reserved word such as `translate`, but a name that is
// neither reserved nor declared is an error.
TEST(PovPrimitiveParsers, OptionalIntegersStopAtWordsAndRejectUnknownNames)
{
    struct Case {
        const char* text;
        const char* error;
    };
    // The first `open` is taken as the flag; the second is looked up as a symbol for the segment
    // count and not found. 1e39 would fit a double but exceeds the largest float, about 3.4e38.
    // Sizes near zero count as zero, such as a radius of 1e-9 or a length of 0.000001.
    const Case cases[] = {
        {"sphere { <0,0,0>, 1 translate <1,0,0> }", ""},
        {"sphere { <0,0,0>, 1 Res }", "undefined symbol <Res> found; expected integer"},
        {"cylinder { <0,0,0>, <0,1,0>, 1 opens }", "undefined symbol <opens> found; expected integer"},
        {"cylinder { <0,0,0>, <0,1,0>, 1 12 seconds }",
         "undefined symbol <seconds> found; expected integer"},
        {"cone { <0,0,0>, 1, <0,1,0>, R }", "undefined symbol <R> found; expected real"},
        {"box { <0,0,0>, Corner }", "undefined symbol <Corner> found; expected vector"},
        {"box { <0,0,0>, 1 }", "undefined symbol <1> found; expected vector"},
        {"cylinder { <0,0,0>, <0,1,0>, 1 open open }", "undefined symbol <open> found; expected integer"},
        {"torus { 1, 1e39 }", "number '1e39' is out of range"},
        {"sphere { <0,0,0>, 1e-9 }", "cannot create sphere; radius is zero."},
        {"cylinder { <0,0,0>, <0,0,0.000001>, 1 }", "cannot create cylinder; length is zero."},
    };
    // An empty string stands for a text that parses without an error, as the first case does.
    for (const Case& c : cases)
        EXPECT_EQ(povtest::parseError(c.text), c.error) << c.text;
}

} // namespace
