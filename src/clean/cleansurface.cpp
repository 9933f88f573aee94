// The clean-up pipeline, from welded polygons to a closed triangle surface.
// Each region is triangulated as a whole; should its loops cross (a rounding
// fold), its polygons are triangulated one by one instead, with the same
// corners. Cracks the input had are closed last.

#include "clean/cleansurface.h"

#include <utility>

#include "clean/coplanarregions.h"
#include "clean/holefilling.h"
#include "clean/sheetseparation.h"
#include "clean/tjunctions.h"

CleanSurface cleanSurface(PlanarPolygons polygons, CleanStats* stats)
{
    CleanStats counts;
    counts.inputPolygons = polygons.polygonCount();
    counts.tJunctionCorners = splitAtTJunctions(polygons);
    std::vector<CoplanarRegion> regions = findCoplanarRegions(polygons);
    const std::vector<bool> keep = dropStraightCorners(regions, polygons.positions);
    counts.regions = regions.size();

    CleanSurface surface;
    surface.planes = polygons.planes;
    for (const CoplanarRegion& region : regions) {
        const Plane& plane = polygons.planes[region.plane];
        if (!region.closed || !triangulateRegion(region, polygons.positions, plane, surface.triangles)) {
            ++counts.fallbackRegions;
            for (std::int32_t p : region.polygons) {
                CoplanarRegion single;
                single.plane = region.plane;
                single.loops.emplace_back();
                for (std::int32_t v : polygons.polygon(p))
                    if (keep[v])
                        single.loops.back().push_back(v);
                if (single.loops.back().size() >= 3)
                    triangulateRegion(single, polygons.positions, plane, surface.triangles);
            }
        }
        surface.planeOf.resize(surface.triangles.size(), region.plane);
    }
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
