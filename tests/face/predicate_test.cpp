/*
 * Checks integer predicates against plain comparisons over a few sample values, then checks that
 * the face predicates give the matching answers for faces that differ only in their id.
 */
#include <gtest/gtest.h>

#include "face/facetestutil.h"
#include "face/predicate.h"

using facetest::face;

TEST(Predicate, IntegerPredicates)
{
    const EqualPredicateT<int> minusOne(-1);
    const NotPredicateT<int> notMinusOne(minusOne);
    const NotEqualPredicateT<int> differs(-1);
    // The values straddle both boundaries: -2 and 0 sit on either side of -1 for the equality
    // tests, and -1 and 0 on either side of the sign test.
    for (const int x : {-2, -1, 0, 1, 256, 512}) {
        EXPECT_EQ(minusOne.evaluate(x), x == -1) << x;
        EXPECT_EQ(notMinusOne.evaluate(x), x != -1) << x;
        // The two ways of saying "not -1" agree everywhere.
        EXPECT_EQ(notMinusOne.evaluate(x), differs.evaluate(x)) << x;
        // Zero counts as positive here: 0 must give true and -1 false.
        EXPECT_EQ(positiveIntPredicate().evaluate(x), x >= 0) << x;
        EXPECT_TRUE(anyIntPredicate().evaluate(x));
    }
}

TEST(Predicate, FacePredicatesReadTheFaceId)
{
    const EqualPredicateT<int> zero(0);
    const FaceRefIdPredicate idZero(zero);
    const Face tagged0 = face({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0);
    // 512 is nonzero but its low eight bits are all zero, so comparing just that byte would
    // wrongly match idZero.
    const Face tagged512 = face({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 512);
    const Face taggedMinus = face({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, -1);
    EXPECT_TRUE(idZero.evaluate(tagged0));
    EXPECT_FALSE(idZero.evaluate(tagged512));

    struct Case {
        const Face* face;
        bool isMinusOne;
    };
    for (const Case& c : {Case{&tagged0, false}, Case{&tagged512, false}, Case{&taggedMinus, true}}) {
        EXPECT_EQ(faceIdIsMinusOne().evaluate(*c.face), c.isMinusOne);
        EXPECT_EQ(faceIdIsNotMinusOne().evaluate(*c.face), !c.isMinusOne);
        EXPECT_EQ(faceIdDiffersFromMinusOne().evaluate(*c.face), !c.isMinusOne);
        EXPECT_TRUE(anyFacePredicate().evaluate(*c.face));
    }
    // Shared instances are made once.
    EXPECT_EQ(&faceIdIsMinusOne(), &faceIdIsMinusOne());
}
