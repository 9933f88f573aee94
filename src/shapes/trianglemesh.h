#pragma once

#include <array>
#include <string>
#include <vector>

#include "math/vec3.h"

// Turns the triangles of a mesh so that they wind consistently and outward.
// Returns false (leaving the triangles as they are) when the mesh is not a
// closed surface: an edge not shared by exactly two triangles, or
// neighbouring triangles that cannot be wound alike. `reason` says which.
bool orientClosedMesh(const std::vector<Vec3d>& vertices, std::vector<std::array<int, 3>>& triangles,
                      std::string& reason);
