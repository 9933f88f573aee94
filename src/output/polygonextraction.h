#pragma once

// Reading the boundary polygons back out of a finished space tree: as a face
// list, as triangles of a mesh, and as an OBJ file.

#include <string>

#include "face/facelist.h"
#include "output/mesh.h"
#include "space/spacenode.h"

// A new list of the faces (at least 3 vertices) stored in the tree's
// partitions, in pre-order: a node, then its negative subtree, then its
// positive one; parallel before opposite. The faces are shared with the tree.
// A null tree or a leaf gives an empty list. With debug::dropContainedFaces on,
// faces lying inside another coplanar face of the same node list are left out.
FaceList collectBoundaryFaces(const SpaceNodePtr& tree);

// Appends the tree's faces as fan triangles, in the same order. A null tree
// appends nothing.
void appendTreeToMesh(const SpaceNodePtr& tree, Mesh& mesh);

// Writes the tree's boundary as an OBJ file: one group "object" with
// positions, normals and texture coordinates, smoothing off, winding as
// stored. A null tree writes an empty group. Raises the errors of
// writeObjFile.
void writeTreeAsObj(const SpaceNodePtr& tree, const std::string& path);
