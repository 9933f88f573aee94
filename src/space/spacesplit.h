#pragma once

// The record a node is assembled from, and the two operations on Partition
// values that the cut and the merge rules need.

#include "face/partition.h"
#include "space/spacenode.h"

// A plain value: copying shares the lists and the subtrees.
struct SpaceSplit {
    Partition partition;
    SpaceNodePtr negative;
    SpaceNodePtr positive;
};

// Adds source's faces to target, parallel to parallel and opposite to
// opposite. A target list that holds faces is replaced by a copy first (the
// original may be shared); an empty or null one simply shares the source list.
// The target's stored plane is not changed.
void appendFaces(Partition& target, const Partition& source);

// p seen from the other side: its lists exchanged (shared, faces unchanged),
// the plane derived from them (the opposite of p's when p has faces).
Partition reversed(const Partition& p);

// The same node with the other orientation: p's lists exchanged and the
// opposite of its plane, with the children exchanged. A leaf that stands on
// the side where the plane's solid cannot be (outside behind, inside in front)
// comes to stand where its kind belongs, and the cells keep their kinds.
SpaceSplit turnedRound(const SpaceSplit& s);

// True when a leaf child stands on the side where the plane's solid cannot be.
bool leafOnWrongSide(const SpaceNodePtr& negative, const SpaceNodePtr& positive);
