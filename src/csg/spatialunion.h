#pragma once

// The union of many trees by dividing space, for scenes of many small solids.

#include <vector>

#include "csg/buildrun.h"
#include "space/spacenode.h"

// A solid of a union: its tree, and whether it may reach infinitely far
// (CsgObject::mayBeUnbounded).
struct UnionPart {
    SpaceNodePtr tree;
    bool mayBeUnbounded = false;
};

// The union of the parts' trees (null for none). Solids that a plane parts are
// joined under a node of that plane without a merge; the rest are folded in
// their order with the tree merge. The same solid as the
// left-to-right fold, in fewer and smaller pieces; the result depends only on
// the trees and their order, not on the number of threads.
SpaceNodePtr uniteSpatially(std::vector<UnionPart> parts, const BuildRun& run);
