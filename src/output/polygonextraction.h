#pragma once

// The boundary polygons of a finished space tree as triangles of a mesh and
// as an OBJ file.

#include <string>

#include "output/mesh.h"
#include "space/spacenode.h"

// Appends the tree's faces as fan triangles, in the order of
// collectBoundaryFaces. A null tree
// appends nothing.
void appendTreeToMesh(const SpaceNodePtr& tree, Mesh& mesh);

// Writes the tree's boundary as an OBJ file: one group "object" with
// positions, normals and texture coordinates, smoothing off, winding as
// stored. A null tree writes an empty group. Raises the errors of
// writeObjFile.
void writeTreeAsObj(const SpaceNodePtr& tree, const std::string& path);
