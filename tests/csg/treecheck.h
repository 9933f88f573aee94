#pragma once

// Reads a built tree back as a polygon surface for the checks of
// geometrycheck.h, and builds small scenes by hand.

#include <memory>
#include <vector>

#include "csg/csggroup.h"
#include "space/boundaryextraction.h"
#include "space/spacenode.h"
#include "support/facesurface.h"
#include "support/windingnumber.h"

namespace treecheck {

inline geometrycheck::Surface surfaceOf(const SpaceNodePtr& tree)
{
    const FaceList faces = collectBoundaryFaces(tree);
    return faces ? geometrycheck::surfaceOf(*faces) : geometrycheck::Surface();
}

// The boundary's polygons for the winding-number and closedness checks.
inline std::vector<windingnumber::Polygon> polygonsOf(const SpaceNodePtr& tree)
{
    std::vector<windingnumber::Polygon> mesh;
    const FaceList faces = collectBoundaryFaces(tree);
    if (!faces)
        return mesh;
    for (const Face& f : *faces) {
        windingnumber::Polygon poly;
        for (const Vertex& v : f->vertices())
            poly.push_back({v.x, v.y, v.z});
        mesh.push_back(std::move(poly));
    }
    return mesh;
}

inline double volumeOf(const SpaceNodePtr& tree) { return geometrycheck::volume(surfaceOf(tree)); }

// -1 inside, +1 outside, 0 on the boundary.
inline int locate(const SpaceNodePtr& tree, float x, float y, float z)
{
    return tree->locatePoint(Vec3(x, y, z));
}

} // namespace treecheck
