#pragma once

#include "face/facelist.h"
#include "math/matrixpair.h"
#include "space/spacenode.h"

namespace SpaceTree {

// The tree of a convex solid's faces where only the solid counts: a chain
// of the faces' planes in a fixed scattered order, carried through m first.
// Lists that the convex build cannot index (a face of fewer than 3 vertices,
// a coordinate that is not finite) get buildConvex and transform instead.
SpaceNodePtr buildSpreadChain(const FaceListImpl& faces, const MatrixPair& m);

} // namespace SpaceTree
