#pragma once

#include "face/facelist.h"
#include "space/spacenode.h"

// Sorts faces by a tree's solid: each face goes down the tree, cut by the
// planes it spans, and each piece lands inside or outside. A piece lying in
// one of the tree's planes is judged by the point just in front of it
// (look +1, along its own normal) or just behind it (look -1). The pieces are
// appended to the two lists; a face whose pieces all land on one side is
// passed on uncut.
void sortByTree(const SpaceNodePtr& tree, const FaceListImpl& faces, int look, FaceListImpl& inside,
                FaceListImpl& outside);
