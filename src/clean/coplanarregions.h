#pragma once

#include <cstdint>
#include <vector>

#include "clean/planarpolygons.h"

// Polygons of one plane joined across the edges they share, as the loops that
// bound the joined area: outer loops counter-clockwise about the plane's
// normal, holes clockwise.
struct CoplanarRegion {
    std::int32_t plane = 0;
    std::vector<std::int32_t> polygons;            // the polygons joined, ascending
    std::vector<std::vector<std::int32_t>> loops;  // position indices
    bool closed = true;                            // every boundary edge found its loop
};

// The regions of the polygons, ordered by their first polygon. Two polygons
// of one plane are joined across an edge when they use it in opposite
// directions and no other polygon uses it (an edge where more sheets meet
// stays a boundary).
std::vector<CoplanarRegion> findCoplanarRegions(const PlanarPolygons& polygons);

// Whether a loop runs straight on through `at`: it lies between its
// neighbours, within a rounding of their line.
bool isStraight(const Vec3& before, const Vec3& at, const Vec3& after);

// Drops from every loop the corners where no loop turns: a corner is kept
// when some loop through it bends there, so both sides of a crease keep the
// same corners, and so are the pinned positions. Loops left with fewer than
// three corners are dropped. Returns, per position, whether it was dropped.
std::vector<bool> dropStraightCorners(std::vector<CoplanarRegion>& regions, const std::vector<Vec3>& positions,
                                      const std::vector<bool>& pinned);
