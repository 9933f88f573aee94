#include "csg/csgref.h"

#include <stdexcept>

CsgRef::CsgRef(CsgObject* parent, CsgObject* target) : CsgObject(parent), target(target)
{
    if (!target)
        throw std::runtime_error("CsgObjectRef::<constructor> ref cannot be null");
}

SpaceNodePtr CsgRef::buildTree(const BuildRun& run)
{
    // The tree is shared by every use, some of which may cut it.
    return cache_.get([&] { return target->build(run.withResultMayBeCut(true)); });
}
