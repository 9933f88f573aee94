#pragma once

// Checks shared by the clean-up tests: the clean surface of a tree against
// the tree's own (default) boundary.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "clean/cleansurface.h"
#include "mesh/meshmeasures.h"
#include "support/edgecheckreport.h"
#include "space/boundaryextraction.h"
#include "space/spacetestutil.h"

namespace cleantest {

// The tree's boundary faces as polygons, corners not shared.
inline IndexedMesh boundaryMesh(const FaceListImpl& faces)
{
    IndexedMesh mesh;
    for (const Face& f : faces) {
        for (const Vertex& v : f->vertices()) {
            mesh.positions.push_back({v.x, v.y, v.z});
            mesh.corners.push_back({static_cast<std::int32_t>(mesh.positions.size() - 1), 0, 0});
        }
        mesh.endPolygon();
    }
    return mesh;
}

inline double triangleArea(const IndexedMesh& mesh, std::size_t i)
{
    const auto poly = mesh.polygon(i);
    const Vec3d a(Vec3(mesh.positions[poly[0].position][0], mesh.positions[poly[0].position][1],
                       mesh.positions[poly[0].position][2]));
    const Vec3d b(Vec3(mesh.positions[poly[1].position][0], mesh.positions[poly[1].position][1],
                       mesh.positions[poly[1].position][2]));
    const Vec3d c(Vec3(mesh.positions[poly[2].position][0], mesh.positions[poly[2].position][1],
                       mesh.positions[poly[2].position][2]));
    return 0.5 * length(cross(b - a, c - a));
}

// The clean surface of the tree is a closed 2-manifold of triangles with
// positive area, encloses the default boundary's volume within 1e-6
// (relative) and has the same winding number at probes that are clearly
// inside or outside the default boundary. Returns the clean mesh.
inline IndexedMesh expectCleanSolid(const SpaceNodePtr& tree, const std::string& name, CleanStats* stats = nullptr)
{
    const FaceList faces = collectBoundaryFaces(tree);
    const IndexedMesh reference = boundaryMesh(*faces);
    const IndexedMesh mesh = toIndexedMesh(cleanFaces(*faces, stats));
    const MeshEdgeCheck edges = checkEdges(mesh);
    EXPECT_TRUE(edges.closedManifold()) << name << ": " << edges;
    for (std::size_t i = 0; i < mesh.polygonCount(); ++i) {
        EXPECT_EQ(mesh.polygon(i).size(), 3u) << name;
        if (mesh.polygon(i).size() != 3)
            continue;
        EXPECT_GT(triangleArea(mesh, i), 1e-9) << name << ": triangle " << i;
    }
    const double expected = meshVolume(reference);
    EXPECT_NEAR(meshVolume(mesh), expected, 1e-6 * std::fabs(expected)) << name;

    const Bounds box = faces->bounds();
    const Vec3 margin(0.25f, 0.25f, 0.25f);
    int probed = 0;
    for (const Vec3& p : spacetest::gridPoints(Bounds(box.min - margin, box.max + margin), 6)) {
        const std::array<double, 3> at{p.x, p.y, p.z};
        const double w = windingNumber(reference, at);
        if (std::fabs(w - std::round(w)) > 0.05)
            continue; // on or very near the surface
        ++probed;
        EXPECT_NEAR(windingNumber(mesh, at), std::round(w), 0.05) << name << " at " << p.x << " " << p.y << " " << p.z;
    }
    EXPECT_GT(probed, 100) << name;
    return mesh;
}

} // namespace cleantest
