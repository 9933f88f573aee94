#pragma once

// Polygons over one pool of welded positions, each on one of a pool of planes:
// the form the clean-up works on between reading a boundary and triangulating
// its regions.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "face/facelist.h"
#include "math/plane.h"
#include "math/vec3.h"
#include "mesh/indexedmesh.h"

struct PlanarPolygons {
    std::vector<Vec3> positions;               // no two equal within the tolerance
    std::vector<Plane> planes;                 // no two equal within the tolerance
    std::vector<std::uint32_t> starts{0};      // polygon i owns loops[starts[i] .. starts[i + 1])
    std::vector<std::int32_t> loops;           // position indices, counter-clockwise about the plane
    std::vector<std::int32_t> planeOf;         // plane index of each polygon

    std::size_t polygonCount() const { return starts.size() - 1; }
    std::span<const std::int32_t> polygon(std::size_t i) const
    {
        return {loops.data() + starts[i], loops.data() + starts[i + 1]};
    }
};

// The valid faces of the list with their positions welded (equal within the
// tolerance is one position) and their planes pooled the same way. Repeated
// corners and spikes (a, b, a) that welding leaves are removed; polygons left
// with fewer than three corners are dropped.
PlanarPolygons weldFaces(const FaceListImpl& faces);

// The same for the polygons of an indexed mesh; each polygon's plane is fitted
// to its corners (Newell's method).
PlanarPolygons weldMesh(const IndexedMesh& mesh);
