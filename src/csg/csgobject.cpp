/*
 * Deep-copies an object's transformation records and folds them, in list order, into one matrix
 * pair.
 */
#include "csg/csgobject.h"

CsgObject::CsgObject(const CsgObject& other) : parent(other.parent)
{
    transforms.reserve(other.transforms.size());
    for (const auto& t : other.transforms)
        transforms.push_back(std::make_unique<CsgTransform>(*t));
}

CsgObject::~CsgObject() = default;

MatrixPair CsgObject::transform() const
{
    MatrixPair result;
    // With no effective records the default-constructed pair is returned.
    for (const auto& t : transforms)
        if (t->type != TRANSFORM_NONE)
            result.compose(t->matrix);
    return result;
}
