#pragma once

// Small indexed meshes for the writer and preview tests.

#include <array>
#include <vector>

#include "mesh/indexedmesh.h"

namespace meshfixture {

// A mesh from positions and polygons (position loops); every corner of a
// polygon gets that polygon's normal when normals are given.
inline IndexedMesh make(const std::vector<std::array<float, 3>>& positions,
                        const std::vector<std::vector<int>>& polygons,
                        const std::vector<std::array<float, 3>>& normals = {})
{
    IndexedMesh mesh;
    mesh.positions = positions;
    mesh.normals = normals;
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        for (int p : polygons[i])
            mesh.corners.push_back({p, normals.empty() ? -1 : static_cast<std::int32_t>(i), 0});
        mesh.endPolygon();
    }
    return mesh;
}

// A box from low to high as six counter-clockwise quads seen from outside
// with their outward normals, the bottom one (-z) with repeated corners
// (also last against first); with `sliver`, also a polygon of two distinct
// positions.
inline IndexedMesh box(std::array<float, 3> low, std::array<float, 3> high, bool sliver = false)
{
    std::vector<std::array<float, 3>> p;
    for (int i = 0; i < 8; ++i)
        p.push_back({(i & 1) ? high[0] : low[0], (i & 2) ? high[1] : low[1], (i & 4) ? high[2] : low[2]});
    std::vector<std::vector<int>> faces{{0, 0, 2, 3, 3, 1, 0}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                        {2, 6, 7, 3},          {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::vector<std::array<float, 3>> normals{{0, 0, -1}, {0, 0, 1},  {0, -1, 0},
                                              {0, 1, 0},  {-1, 0, 0}, {1, 0, 0}};
    if (sliver) {
        faces.push_back({0, 1, 1, 0});
        normals.push_back({0, 0, -1});
    }
    return make(p, faces, normals);
}

} // namespace meshfixture
