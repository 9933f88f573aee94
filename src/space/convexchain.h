#pragma once

#include "face/convexmeshsplit.h"
#include "face/facelist.h"
#include "space/spacenode.h"

namespace SpaceTree {

// The tree SpaceTree::constructByScan(faces, strategy, 0) builds, node for
// node and face for face, leaving the strategy's call count where that leaves
// it; in close to linear time when the faces bound a convex solid. Lists with
// faces of fewer than 3 vertices or coordinates that are not finite take the
// plain construction.
SpaceNodePtr constructConvex(const FaceListImpl& faces, ConvexMeshSplit& strategy);

} // namespace SpaceTree
