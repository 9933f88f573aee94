#pragma once

// Reading the boundary polygons back out of a finished space tree.

#include <functional>

#include "face/facelist.h"
#include "space/spacenode.h"

class SpacePartition;

// A new list of the faces (at least 3 vertices) stored in the tree's
// partitions, in pre-order: a node, then its negative subtree, then its
// positive one; parallel before opposite. The faces are shared with the tree.
// A null tree or a leaf gives an empty list. With debug::dropContainedFaces on,
// faces lying inside another coplanar face of the same node list are left out.
FaceList collectBoundaryFaces(const SpaceNodePtr& tree);

// Calls visit(partition) for every partition node of the tree, in the
// pre-order above.
void forEachPartition(const SpaceNodePtr& tree, const std::function<void(const SpacePartition&)>& visit);
