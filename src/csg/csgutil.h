#pragma once

#include <cstdint>

#include "space/mergelog.h"
#include "space/spacenode.h"

// Maps group operations onto the tree merge. Inputs are shared, not consumed.
namespace CsgUtil {

// Merge codes: 1 union, 2 intersection, 3 difference (a minus b). Any other
// code is refused with "CsgUtil::merge() : unsupported operation".
// The merges report to the log.
SpaceNodePtr merge(int32_t code, const SpaceNodePtr& a, const SpaceNodePtr& b,
                   MergeLog& log = MergeLog::standard());

// Maps a group type (CSG_INTERSECTION, CSG_DIFFERENCE, CSG_SYMMETRIC_DIFFERENCE,
// anything else as union) to its merge code and merges.
SpaceNodePtr mergeByType(int32_t type, const SpaceNodePtr& a, const SpaceNodePtr& b,
                         MergeLog& log = MergeLog::standard());

// True when more than half of the tree's partitions hold no faces (beyond
// the tolerance): such a tree is worth rebuilding from its boundary.
bool needsRebuild(const SpaceNodePtr& tree);

// The tree rebuilt from its own boundary faces. A tree without any is all
// space or none, and comes back as the leaf it holds.
SpaceNodePtr reconstruct(const SpaceNodePtr& tree);

// The leaf a tree without boundary faces stands for: the one it gives far
// from everything.
SpaceNodePtr uniformLeaf(const SpaceNodePtr& tree);

} // namespace CsgUtil

using CsgUtil::mergeByType;
using CsgUtil::reconstruct;
