#pragma once

// The polygons of an indexed mesh as the file formats take them. A corner
// that repeats the position of the corner before it (cyclically, so the last
// against the first too) is dropped; a polygon left with fewer than three
// corners is a sliver and is skipped, as the OBJ writer skips it. Formats that
// need triangles take the fan (0, 1, 2), (0, 2, 3), ... of each loop, less
// any fan triangle that still repeats a position.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mesh/indexedmesh.h"

using MeshTriangle = std::array<std::uint32_t, 3>;

// The position indices of polygon i without repeats; empty for a sliver.
// Reuses loop's storage.
void polygonLoop(const IndexedMesh& mesh, std::size_t i, std::vector<std::uint32_t>& loop);

// How many polygons are not slivers, and the most corners one of them has.
struct LoopCounts {
    std::size_t polygons = 0;
    std::size_t largest = 0;
};
LoopCounts countLoops(const IndexedMesh& mesh);

// The fan triangles of every polygon, polygon by polygon.
std::vector<MeshTriangle> meshTriangles(const IndexedMesh& mesh);

// Calls f(first corner's index into mesh.corners, triangle) for each fan
// triangle, in the order of meshTriangles.
template <class F>
void forEachTriangle(const IndexedMesh& mesh, F&& f)
{
    std::vector<std::uint32_t> loop;
    for (std::size_t i = 0; i < mesh.polygonCount(); ++i) {
        polygonLoop(mesh, i, loop);
        for (std::size_t k = 2; k < loop.size(); ++k) {
            const MeshTriangle t{loop[0], loop[k - 1], loop[k]};
            if (t[0] != t[1] && t[1] != t[2] && t[0] != t[2])
                f(mesh.polygonStarts[i], t);
        }
    }
}

// The unit normal of the polygon that owns the corner: its stored normal when
// the mesh has one, else the triangle's own (zero for a degenerate one).
std::array<float, 3> facetNormal(const IndexedMesh& mesh, std::uint32_t corner, const MeshTriangle& t);
