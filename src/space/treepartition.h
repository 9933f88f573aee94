#pragma once

// Marks the cut of a tree leaves on faces, read by the merge's clipping.

#include "face/partition.h"

// The support square laid into a cutting plane.
inline constexpr int FACEID_SUPPORT = -1;
// Faces that came from the cutting record.
inline constexpr int FACEID_SPLITTER = 256;
// Faces that came from the tree being cut.
inline constexpr int FACEID_SPLIT_TREE = 512;

// `by` with the support square added to its parallel list: the part of its
// plane whose two coordinates across the axis nearest its normal lie within
// +-halfSize. Fails "unable to create support plane." for a degenerate plane.
Partition withSupport(const Partition& by, double halfSize);

// The partition with every face not yet carrying `mark` (nor FACEID_SUPPORT)
// replaced by a retagged copy; lists are rebuilt, faces otherwise shared.
Partition tagged(const Partition& p, int mark);
