#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "clean/coplanarregions.h"

using MeshTriangle = std::array<std::int32_t, 3>;

// Appends the triangles of a region's constrained Delaunay triangulation,
// counter-clockwise about the region's plane, using only the loops' corners.
// False (nothing appended) when the loops cross one another, so that a
// triangulation would need a corner of its own.
bool triangulateRegion(const CoplanarRegion& region, const std::vector<Vec3>& positions, const Plane& plane,
                       std::vector<MeshTriangle>& triangles);

// The last resort for a loop whose corners leave its plane: its fan from the
// first corner from which every triangle has area, or, should there be none,
// the fan from the first corner without the triangles that have no area.
void appendFan(const std::vector<std::int32_t>& loop, const std::vector<Vec3>& positions,
               std::vector<MeshTriangle>& triangles);
