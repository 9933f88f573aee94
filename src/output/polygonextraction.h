#pragma once

// The boundary polygons of a finished space tree as triangles of a mesh.

#include "output/mesh.h"
#include "space/spacenode.h"

// Appends the tree's faces as fan triangles, in the order of
// collectBoundaryFaces. A null tree appends nothing.
void appendTreeToMesh(const SpaceNodePtr& tree, Mesh& mesh);
