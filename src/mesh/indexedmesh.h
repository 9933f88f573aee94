#pragma once

// A format-neutral polygon mesh: pooled positions, normals and texture
// coordinates, and polygons as loops of corner indices into those pools.
// Every writer works from this one form; it is built once from a tree's
// boundary. A polygon may hold fewer than three distinct positions (a sliver
// whose corners pooled together): writers decide whether to drop it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct MeshCorner {
    std::int32_t position = 0;
    std::int32_t normal = 0;
    std::int32_t texcoord = 0;
};

struct IndexedMesh {
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 3>> normals;
    std::vector<std::array<float, 2>> texcoords;
    // Polygon i owns corners[polygonStarts[i] .. polygonStarts[i + 1]).
    std::vector<std::uint32_t> polygonStarts{0};
    std::vector<MeshCorner> corners;

    std::size_t polygonCount() const { return polygonStarts.size() - 1; }

    std::span<const MeshCorner> polygon(std::size_t i) const
    {
        return {corners.data() + polygonStarts[i], corners.data() + polygonStarts[i + 1]};
    }

    // Closes the polygon made of the corners appended since the last call.
    void endPolygon() { polygonStarts.push_back(static_cast<std::uint32_t>(corners.size())); }
};
