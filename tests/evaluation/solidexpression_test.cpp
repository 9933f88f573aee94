#include "evaluation/solidexpression.h"

#include <gtest/gtest.h>

#include <functional>

#include "evaluation/evaluationtestutil.h"
#include "space/spaceleaf.h"

namespace {

using evaltest::squareZ;
using K = SolidExpression;

// Two boxes overlapping in 1 <= x <= 2; probes in A only, in both, in B only,
// and far from both (which the boxes settle without the trees).
const float PROBES[4] = {0.5f, 1.5f, 2.5f, 40.0f};

SolidPtr boxA() { return K::leaf(evaltest::boxTree({0, 0, 0}, {2, 1, 1}), true); }
SolidPtr boxB() { return K::leaf(evaltest::boxTree({1, 0, 0}, {3, 1, 1}), true); }

// Which probes the expression sorts inside, judged on both sides.
void expectInside(const SolidPtr& solid, const bool (&expected)[4], float shift, const char* name)
{
    for (int look : {+1, -1}) {
        for (int k = 0; k < 4; ++k) {
            FaceListImpl probe;
            probe.add(squareZ({PROBES[k] + shift, 0.5f, 0.5f}, 0.1f));
            FaceListImpl inside;
            FaceListImpl outside;
            solid->sort(probe, look, inside, outside);
            EXPECT_EQ(inside.size(), expected[k] ? 1u : 0u) << name << " probe " << k << " look " << look;
            EXPECT_EQ(outside.size(), expected[k] ? 0u : 1u) << name << " probe " << k << " look " << look;
        }
    }
}

TEST(SolidExpression, SortsAsTheOperationCombinesItsParts)
{
    const struct {
        const char* name;
        std::function<SolidPtr()> make;
        bool inside[4];
    } cases[] = {
        {"A", [] { return boxA(); }, {true, true, false, false}},
        {"union", [] { return K::combine(K::UNION, {boxA(), boxB()}); }, {true, true, true, false}},
        {"intersection", [] { return K::combine(K::INTERSECTION, {boxA(), boxB()}); }, {false, true, false, false}},
        {"A less B", [] { return K::combine(K::DIFFERENCE, {boxA(), boxB()}); }, {true, false, false, false}},
        {"B less A", [] { return K::combine(K::DIFFERENCE, {boxB(), boxA()}); }, {false, false, true, false}},
        {"not the union", [] { return K::combine(K::COMPLEMENT, {K::combine(K::UNION, {boxA(), boxB()})}); },
         {false, false, false, true}},
        {"A less the complement of B",
         [] { return K::combine(K::DIFFERENCE, {boxA(), K::combine(K::COMPLEMENT, {boxB()})}); },
         {false, true, false, false}},
        {"all space less A", [] { return K::combine(K::DIFFERENCE, {K::leaf(inLeaf(), true), boxA()}); },
         {false, false, true, true}},
    };
    for (const auto& c : cases)
        expectInside(c.make(), c.inside, 0.0f, c.name);
}

TEST(SolidExpression, FarPointsAndTransforms)
{
    const SolidPtr u = K::combine(K::UNION, {boxA(), boxB()});
    EXPECT_TRUE(u->boxed());
    EXPECT_FALSE(u->farInside());
    EXPECT_TRUE(K::combine(K::COMPLEMENT, {u})->farInside());
    // An unbounded part leaves no box to settle faces by.
    EXPECT_FALSE(K::combine(K::UNION, {boxA(), K::leaf(evaltest::boxTree({1, 0, 0}, {3, 1, 1}), false)})->boxed());

    const SolidPtr moved = u->transformed(MatrixPair::translation(10, 0, 0));
    const bool inside[4] = {true, true, true, false};
    expectInside(moved, inside, 10.0f, "moved union");
    const bool before[4] = {false, false, false, false};
    expectInside(moved, before, 0.0f, "moved union at the old place");
}

} // namespace

namespace {

// A union of many parts is regrouped by place; it must still take in
// exactly the points its parts do, wherever they stand in the list.
TEST(SolidExpression, AUnionOfManyPartsSortsAsItsParts)
{
    std::vector<SolidPtr> parts;
    // Unit boxes at x = 3k (k = 0..19), listed out of order.
    for (int k = 0; k < 20; ++k) {
        const float x = 3.0f * static_cast<float>((k * 7) % 20);
        parts.push_back(K::leaf(evaltest::boxTree({x, 0, 0}, {x + 1, 1, 1}), true));
    }
    const SolidPtr u = K::combine(K::UNION, parts);
    for (int k = 0; k < 60; ++k) {
        FaceListImpl probe;
        probe.add(squareZ({static_cast<float>(k) + 0.5f, 0.5f, 0.5f}, 0.1f));
        FaceListImpl inside;
        FaceListImpl outside;
        u->sort(probe, +1, inside, outside);
        EXPECT_EQ(inside.size(), k % 3 == 0 ? 1u : 0u) << "x " << k + 0.5;
        EXPECT_EQ(inside.size() + outside.size(), 1u) << "x " << k + 0.5;
    }
}

} // namespace
