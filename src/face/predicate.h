#pragma once

#include "face/faceimpl.h"

// A test over values, used to filter, search and triangulate face lists.
template <class T>
class IPredicateT {
public:
    virtual ~IPredicateT() = default;
    virtual bool evaluate(const T& value) const = 0;
};

template <class T>
class AnyPredicateT : public IPredicateT<T> {
public:
    bool evaluate(const T&) const override { return true; }
};

template <class T>
class EqualPredicateT : public IPredicateT<T> {
public:
    explicit EqualPredicateT(const T& value) : value_(value) {}
    bool evaluate(const T& x) const override { return x == value_; }

private:
    T value_;
};

template <class T>
class NotEqualPredicateT : public IPredicateT<T> {
public:
    explicit NotEqualPredicateT(const T& value) : value_(value) {}
    bool evaluate(const T& x) const override { return x != value_; }

private:
    T value_;
};

// Negates another predicate, which it references (not owned: it must outlive this one).
template <class T>
class NotPredicateT : public IPredicateT<T> {
public:
    explicit NotPredicateT(const IPredicateT<T>& inner) : inner_(&inner) {}
    bool evaluate(const T& x) const override { return !inner_->evaluate(x); }

private:
    const IPredicateT<T>* inner_;
};

// x >= 0: zero counts as positive.
template <class T>
class PositivePredicateT : public IPredicateT<T> {
public:
    bool evaluate(const T& x) const override { return x >= T(0); }
};

// Applies an integer predicate to a face's faceid. The inner predicate is
// referenced, not owned: it must outlive this one.
class FaceRefIdPredicate : public IPredicateT<Face> {
public:
    explicit FaceRefIdPredicate(const IPredicateT<int>& inner) : inner_(&inner) {}
    bool evaluate(const Face& face) const override { return inner_->evaluate(face->faceid()); }

private:
    const IPredicateT<int>* inner_;
};

// Shared instances, each made once and kept for the whole run.
const IPredicateT<Face>& anyFacePredicate();
const IPredicateT<int>& anyIntPredicate();
const IPredicateT<int>& positiveIntPredicate();
// faceid == -1 (an equality predicate of -1 under a FaceRefIdPredicate).
const IPredicateT<Face>& faceIdIsMinusOne();
// faceid != -1, as the negation of the equality predicate of -1.
const IPredicateT<Face>& faceIdIsNotMinusOne();
// faceid != -1, as a not-equal predicate of -1 (the polygon output's filter).
const IPredicateT<Face>& faceIdDiffersFromMinusOne();
