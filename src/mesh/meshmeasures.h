#pragma once

// Properties a closed solid's mesh is judged by: the edges that do not pair
// up, the enclosed volume, and the generalised winding number at a point.

#include <array>
#include <cstddef>

#include "mesh/indexedmesh.h"

struct MeshEdgeCheck {
    std::size_t halfEdges = 0;
    std::size_t unpaired = 0;    // half-edges a -> b without a b -> a
    std::size_t repeated = 0;    // half-edges a -> b used by more than one polygon
    std::size_t degenerate = 0;  // polygons with fewer than three distinct positions

    // Every edge used exactly twice, once in each direction.
    bool closedManifold() const { return unpaired == 0 && repeated == 0 && degenerate == 0; }
};

// Edges compared by position index.
MeshEdgeCheck checkEdges(const IndexedMesh& mesh);

// Signed volume (positive for outward winding), polygons fanned from their
// first corner; in double.
double meshVolume(const IndexedMesh& mesh);

// Sum of the solid angles of the fanned polygons seen from p, over 4 pi:
// about 1 inside a closed outward mesh, 0 outside.
double windingNumber(const IndexedMesh& mesh, const std::array<double, 3>& p);
