#pragma once

#include <memory>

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

// Whether constructConvexTaking can build the list: every face has 3 or more
// vertices, and its plane and positions are finite.
bool chainIndexable(const FaceListImpl& faces);

// constructConvex for a list handed over, with at least one face and
// chainIndexable; the list is freed before the build, as the plain
// construction frees the lists it is given.
SpaceNodePtr constructConvexTaking(std::unique_ptr<FaceListImpl> faces, ConvexMeshSplit& strategy);

} // namespace SpaceTree
