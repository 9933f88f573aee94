#pragma once

#include "face/facelist.h"
#include "space/spacenode.h"

// For walks that push face lists down a tree: a list that lies on one side
// of a node's plane goes on to that child alone, uncut. Down a long chain of
// planes that pass far from the list, the list's box settles most of them;
// a disk about the faces' mean normal settles most of those that pass near a
// flat list's box but not its faces (a face clipped round by a fine solid);
// the faces' own vertex tests settle the rest. Returns the node where the
// list first spans or touches a plane (or the leaf it reaches); side becomes
// the side of the last step taken, and stays as it was when none is taken.
const ISpaceNode* descendOneSided(const ISpaceNode* node, const FaceListImpl& list, int& side);
