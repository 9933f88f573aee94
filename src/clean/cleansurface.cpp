// The clean-up pipeline, from welded polygons to a closed triangle surface.
// Each region is triangulated as a whole; should its loops cross (a rounding
// fold), its polygons are triangulated one by one instead, with the same
// corners (as fans where even a polygon leaves its plane). Cracks the input
// had are closed, and triangles lying back to back cancel (and cracks they
// hid are closed then).

#include "clean/cleansurface.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <tuple>
#include <utility>
#include <vector>

#include "math/mathutil.h"
#include "util/parallelwork.h"

#include "clean/coplanarregions.h"
#include "clean/holefilling.h"
#include "clean/sheetseparation.h"
#include "clean/tjunctions.h"
#include "space/boundaryextraction.h"

namespace {

// Regions from which a round is triangulated on all cores.
constexpr std::size_t PARALLEL_REGIONS = 256;

struct RegionTriangles {
    std::vector<MeshTriangle> triangles;
    bool failed = false; // loops that cross: nothing was made
};

// Removes pairs of triangles on the same three positions wound opposite ways:
// such a pair encloses nothing and only pinches the surface. Returns the
// number of triangles removed.
std::size_t cancelBackToBack(CleanSurface& surface)
{
    struct Key {
        std::array<std::int32_t, 3> sorted;
        bool even;  // the winding of the sorted order
        std::size_t index;
    };
    std::vector<Key> keys;
    keys.reserve(surface.triangles.size());
    for (std::size_t t = 0; t < surface.triangles.size(); ++t) {
        MeshTriangle v = surface.triangles[t];
        // Rotate the smallest first; the other two then tell the winding.
        while (v[0] > v[1] || v[0] > v[2])
            v = {v[1], v[2], v[0]};
        const bool even = v[1] < v[2];
        keys.push_back({{v[0], std::min(v[1], v[2]), std::max(v[1], v[2])}, even, t});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        return std::tie(a.sorted, a.even, a.index) < std::tie(b.sorted, b.even, b.index);
    });
    std::vector<bool> removed(surface.triangles.size(), false);
    std::size_t count = 0;
    for (std::size_t i = 0; i < keys.size();) {
        std::size_t j = i;
        while (j < keys.size() && keys[j].sorted == keys[i].sorted)
            ++j;
        std::size_t odd = i;
        while (odd < j && !keys[odd].even)
            ++odd;
        // [i, odd) wound one way, [odd, j) the other: cancel pairwise.
        for (std::size_t a = i, b = odd; a < odd && b < j; ++a, ++b) {
            removed[keys[a].index] = removed[keys[b].index] = true;
            count += 2;
        }
        i = j;
    }
    if (count == 0)
        return 0;
    std::size_t out = 0;
    for (std::size_t t = 0; t < surface.triangles.size(); ++t) {
        if (removed[t])
            continue;
        surface.triangles[out] = surface.triangles[t];
        surface.planeOf[out] = surface.planeOf[t];
        ++out;
    }
    surface.triangles.resize(out);
    surface.planeOf.resize(out);
    return count;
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
        // The regions of a round are independent (the corners it drops are
        // fixed before it), so they are triangulated on all cores and joined
        // in region order. Every region that fails is pinned before the next
        // round, so that the rounds stay few when many regions fail.
        std::vector<RegionTriangles> made(regions.size());
        const auto triangulate = [&](std::size_t r) {
            const CoplanarRegion& region = regions[r];
            const Plane& plane = polygons.planes[region.plane];
            std::vector<MeshTriangle>& out = made[r].triangles;
            if (fallback[r]) {
                for (std::int32_t p : region.polygons) {
                    CoplanarRegion single;
                    single.plane = region.plane;
                    single.loops.emplace_back();
                    for (std::int32_t v : polygons.polygon(p))
                        if (!dropped[v])
                            single.loops.back().push_back(v);
                    if (!triangulateRegion(single, polygons.positions, plane, out))
                        appendFan(single.loops.back(), polygons.positions, out);
                }
            } else {
                made[r].failed = !triangulateRegion(region, polygons.positions, plane, out);
            }
        };
        forStretches(regions.size(), PARALLEL_REGIONS, [&](std::size_t begin, std::size_t end) {
            for (std::size_t r = begin; r < end; ++r)
                triangulate(r);
        });
        for (std::size_t r = 0; r < regions.size(); ++r) {
            if (made[r].failed) {
                pin(r);
                again = true;
                continue;
            }
            surface.triangles.insert(surface.triangles.end(), made[r].triangles.begin(), made[r].triangles.end());
            surface.planeOf.resize(surface.triangles.size(), regions[r].plane);
        }
    }
    counts.fallbackRegions = static_cast<std::size_t>(std::count(fallback.begin(), fallback.end(), true));
    surface.positions = std::move(polygons.positions);
    counts.holesFilled = fillHoles(surface.positions, surface.triangles, surface.planeOf, surface.planes);
    counts.cancelledTriangles = cancelBackToBack(surface);
    // A back-to-back pair on an edge of a crack keeps the crack's loop from
    // closing; with the pair gone, the loop is a hole like any other.
    if (counts.cancelledTriangles > 0)
        counts.holesFilled += fillHoles(surface.positions, surface.triangles, surface.planeOf, surface.planes);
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
    return buildCleanMesh(collectBoundaryFaces(tree));
}

IndexedMesh buildCleanMesh(const FaceList& boundary, int frameExponent)
{
    if (!boundary)
        return IndexedMesh();
    IndexedMesh mesh = toIndexedMesh(cleanFaces(*boundary));
    if (frameExponent != 0)
        for (auto& p : mesh.positions)
            for (float& c : p)
                c = std::ldexp(c, -frameExponent);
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
