// The clean-up pipeline, from welded polygons to a closed triangle surface.
// Each region is triangulated as a whole; should its loops cross (a rounding
// fold), its polygons are triangulated one by one instead, with the same
// corners (as fans where even a polygon leaves its plane). Cracks the input had are closed last.

#include "clean/cleansurface.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "math/mathutil.h"

#include "clean/coplanarregions.h"
#include "clean/holefilling.h"
#include "clean/sheetseparation.h"
#include "clean/tjunctions.h"
#include "space/boundaryextraction.h"

namespace {

// The last resort for a polygon whose corners leave its plane: its fan from
// the first corner, without the triangles that have no area.
void appendFan(const std::vector<std::int32_t>& loop, const std::vector<Vec3>& positions,
               std::vector<MeshTriangle>& triangles)
{
    const Vec3d a(positions[loop[0]]);
    for (std::size_t k = 1; k + 1 < loop.size(); ++k) {
        const Vec3d b(positions[loop[k]]), c(positions[loop[k + 1]]);
        const double scale = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)}) + 1.0;
        if (length(cross(b - a, c - a)) > math::EPSILON * scale * std::max(length(b - a), length(c - a)))
            triangles.push_back({loop[0], loop[k], loop[k + 1]});
    }
}

} // namespace

CleanSurface cleanSurface(PlanarPolygons polygons, CleanStats* stats)
{
    CleanStats counts;
    counts.inputPolygons = polygons.polygonCount();
    counts.tJunctionCorners = splitAtTJunctions(polygons);
    const std::vector<CoplanarRegion> found = findCoplanarRegions(polygons);
    counts.regions = found.size();

    // A region that cannot be triangulated whole falls back to its polygons,
    // which need all their corners: those are pinned, so that no neighbour
    // drops them either, and the regions are done again.
    std::vector<bool> pinned(polygons.positions.size(), false);
    std::vector<bool> fallback(found.size(), false);
    const auto pin = [&](std::size_t r) {
        fallback[r] = true;
        for (std::int32_t p : found[r].polygons) {
            const auto loop = polygons.polygon(p);
            for (std::size_t k = 0; k < loop.size(); ++k)
                if (!isStraight(polygons.positions[loop[(k + loop.size() - 1) % loop.size()]],
                                polygons.positions[loop[k]], polygons.positions[loop[(k + 1) % loop.size()]]))
                    pinned[loop[k]] = true;
        }
    };
    for (std::size_t r = 0; r < found.size(); ++r)
        if (!found[r].closed)
            pin(r);
    CleanSurface surface;
    for (bool again = true; again;) {
        again = false;
        std::vector<CoplanarRegion> regions = found;
        const std::vector<bool> dropped = dropStraightCorners(regions, polygons.positions, pinned);
        surface.planes = polygons.planes;
        surface.triangles.clear();
        surface.planeOf.clear();
        for (std::size_t r = 0; r < regions.size() && !again; ++r) {
            const CoplanarRegion& region = regions[r];
            const Plane& plane = polygons.planes[region.plane];
            if (fallback[r]) {
                for (std::int32_t p : region.polygons) {
                    CoplanarRegion single;
                    single.plane = region.plane;
                    single.loops.emplace_back();
                    for (std::int32_t v : polygons.polygon(p))
                        if (!dropped[v])
                            single.loops.back().push_back(v);
                    if (!triangulateRegion(single, polygons.positions, plane, surface.triangles))
                        appendFan(single.loops.back(), polygons.positions, surface.triangles);
                }
            } else if (!triangulateRegion(region, polygons.positions, plane, surface.triangles)) {
                pin(r);
                again = true;
            }
            surface.planeOf.resize(surface.triangles.size(), region.plane);
        }
    }
    counts.fallbackRegions = static_cast<std::size_t>(std::count(fallback.begin(), fallback.end(), true));
    surface.positions = std::move(polygons.positions);
    counts.holesFilled = fillHoles(surface.positions, surface.triangles, surface.planeOf, surface.planes);
    counts.sheetCopies = separateSheets(surface.positions, surface.triangles);
    if (stats != nullptr)
        *stats = counts;
    return surface;
}

CleanSurface cleanFaces(const FaceListImpl& faces, CleanStats* stats)
{
    return cleanSurface(weldFaces(faces), stats);
}

CleanSurface cleanMesh(const IndexedMesh& mesh, CleanStats* stats)
{
    return cleanSurface(weldMesh(mesh), stats);
}

IndexedMesh toIndexedMesh(const CleanSurface& surface)
{
    IndexedMesh mesh;
    std::vector<std::int32_t> positionIndex(surface.positions.size(), -1);
    std::vector<std::int32_t> normalIndex(surface.planes.size(), -1);
    mesh.texcoords.push_back({0.0f, 0.0f});
    for (std::size_t t = 0; t < surface.triangles.size(); ++t) {
        const std::int32_t plane = surface.planeOf[t];
        if (normalIndex[plane] < 0) {
            normalIndex[plane] = static_cast<std::int32_t>(mesh.normals.size());
            const Plane& p = surface.planes[plane];
            mesh.normals.push_back({p.a, p.b, p.c});
        }
        for (std::int32_t v : surface.triangles[t]) {
            if (positionIndex[v] < 0) {
                positionIndex[v] = static_cast<std::int32_t>(mesh.positions.size());
                const Vec3& p = surface.positions[v];
                mesh.positions.push_back({p.x, p.y, p.z});
            }
            mesh.corners.push_back({positionIndex[v], normalIndex[plane], 0});
        }
        mesh.endPolygon();
    }
    return mesh;
}

IndexedMesh buildCleanMesh(const SpaceNodePtr& tree)
{
    const FaceList faces = collectBoundaryFaces(tree);
    return toIndexedMesh(cleanFaces(*faces));
}

FaceList toFaceList(const CleanSurface& surface)
{
    FaceList list = FaceList::make();
    FaceListImpl& faces = list.edit();
    faces.reserve(surface.triangles.size());
    for (std::size_t t = 0; t < surface.triangles.size(); ++t) {
        const Plane& plane = surface.planes[surface.planeOf[t]];
        std::vector<Vertex> vertices;
        vertices.reserve(3);
        for (std::int32_t v : surface.triangles[t])
            vertices.emplace_back(surface.positions[v], plane.normal());
        faces.add(Face::make(0, std::move(vertices), plane));
    }
    return list;
}
