#pragma once

// The clean boundary of a finished space tree as triangles of a mesh and as
// an OBJ file (the --clean output).

#include <string>

#include "output/mesh.h"
#include "space/spacenode.h"

// Cleans the tree's boundary (welded, T-junctions split, coplanar fragments
// rejoined and triangulated, touching sheets separated), writes it as an OBJ
// file in the default layout (one group "object", flat normals, smoothing
// off) and appends its triangles to mesh. A null tree or a leaf writes an
// empty group. Raises the errors of writeObjFile.
void writeCleanTreeAsObj(const SpaceNodePtr& tree, const std::string& path, Mesh& mesh);
