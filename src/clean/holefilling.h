#pragma once

#include <cstddef>
#include <vector>

#include "clean/regiontriangulation.h"
#include "math/plane.h"

// Closes the holes a surface is left with where its input had cracks: the
// edges used in one direction only are traced into loops (reversed, so the
// patch faces the way of its surroundings), and each loop is triangulated on
// its best-fit plane from its own corners (fanned when it does not project to
// a simple polygon). New triangles get new planes. Returns the number
// of holes closed.
std::size_t fillHoles(const std::vector<Vec3>& positions, std::vector<MeshTriangle>& triangles,
                      std::vector<std::int32_t>& planeOf, std::vector<Plane>& planes);
