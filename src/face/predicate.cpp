/*
 * Hands out shared predicates held as function-local statics: each is built once, on the first
 * call, even when threads race, and returned by reference, so callers must not delete it.
 */
#include "face/predicate.h"

const IPredicateT<Face>& anyFacePredicate()
{
    static const AnyPredicateT<Face> instance;
    return instance;
}

const IPredicateT<int>& anyIntPredicate()
{
    static const AnyPredicateT<int> instance;
    return instance;
}

const IPredicateT<int>& positiveIntPredicate()
{
    static const PositivePredicateT<int> instance;
    return instance;
}

namespace {

const IPredicateT<int>& equalsMinusOne()
{
    static const EqualPredicateT<int> instance(-1);
    return instance;
}

} // namespace

const IPredicateT<Face>& faceIdIsMinusOne()
{
    static const FaceRefIdPredicate instance(equalsMinusOne());
    return instance;
}

const IPredicateT<Face>& faceIdIsNotMinusOne()
{
    // Built before instance, which keeps only a pointer to it; statics die in reverse order, so
    // the inner predicate outlives its user.
    static const NotPredicateT<int> notMinusOne(equalsMinusOne());
    static const FaceRefIdPredicate instance(notMinusOne);
    return instance;
}

const IPredicateT<Face>& faceIdDiffersFromMinusOne()
{
    static const NotEqualPredicateT<int> differs(-1);
    static const FaceRefIdPredicate instance(differs);
    return instance;
}
