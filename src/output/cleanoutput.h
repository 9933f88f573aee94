#pragma once

// The clean output's triangles for the caller of a conversion.

#include "mesh/indexedmesh.h"
#include "output/mesh.h"

// Appends each polygon of the mesh as its fan triangles (a triangle mesh
// appends each triangle once), with the corners' positions, normals and
// texture coordinates.
void appendMeshTriangles(const IndexedMesh& indexed, Mesh& mesh);
