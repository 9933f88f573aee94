#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "clean/planarpolygons.h"
#include "clean/regiontriangulation.h"
#include "face/facelist.h"
#include "mesh/indexedmesh.h"
#include "space/spacenode.h"

// What the clean-up counts on the way; for reports and tests.
struct CleanStats {
    std::size_t inputPolygons = 0;
    std::size_t tJunctionCorners = 0;  // corners inserted where an edge met a vertex
    std::size_t regions = 0;           // coplanar regions triangulated
    std::size_t fallbackRegions = 0;   // regions triangulated polygon by polygon
    std::size_t holesFilled = 0;       // cracks of the input closed
    std::size_t cancelledTriangles = 0; // back-to-back pairs on the same corners, removed
    std::size_t sheetCopies = 0;       // positions copied for a surface touching itself
};

// A welded, watertight triangle surface: each triangle with the plane of the
// region it came from, counter-clockwise about that plane.
struct CleanSurface {
    std::vector<Vec3> positions;
    std::vector<Plane> planes;
    std::vector<MeshTriangle> triangles;
    std::vector<std::int32_t> planeOf;  // per triangle
};

// The clean-up: T-junctions split, fragments of one plane rejoined into
// regions, straight corners dropped, regions triangulated,
// cracks closed, back-to-back triangles cancelled, touching sheets separated.
CleanSurface cleanSurface(PlanarPolygons polygons, CleanStats* stats = nullptr);

// The surface of a face list (a tree's boundary) or of a polygon mesh.
CleanSurface cleanFaces(const FaceListImpl& faces, CleanStats* stats = nullptr);
CleanSurface cleanMesh(const IndexedMesh& mesh, CleanStats* stats = nullptr);

// The surface as an indexed mesh: the positions the triangles use, in order
// of first use; one normal per plane; a single texture coordinate (0, 0).
IndexedMesh toIndexedMesh(const CleanSurface& surface);

// The clean surface of a finished tree's boundary as an indexed mesh; empty
// for a null tree or a leaf.
IndexedMesh buildCleanMesh(const SpaceNodePtr& tree);
// The same for a boundary found without a tree; empty for a null list. A
// boundary found at 2^frameExponent times the scene's unit is cleaned there,
// where the tolerances are sound, and its positions brought back (exactly).
IndexedMesh buildCleanMesh(const FaceList& boundary, int frameExponent = 0);

// The surface as faces (one triangle each, on its region's plane), ready to
// build a tree from.
FaceList toFaceList(const CleanSurface& surface);
