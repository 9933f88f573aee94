// Building an indexed mesh walks each face's vertices and looks up the
// vertex's texture coordinates, the face's plane normal and the vertex
// position in three tolerant pools, in that order; each corner stores the
// three indices. Every corner of a face carries the plane's normal, so the
// normal is looked up once per face: only normal lookups change the normal
// pool, so this gives each corner the index a lookup per corner would. Each
// pool is changed by its own lookups only, so a list fills the three pools in
// walks of their own over the faces in order, at once for a long list.

#include "mesh/meshbuilder.h"

#include <tbb/parallel_invoke.h>
#include <tbb/task_arena.h>

#include "face/faceimpl.h"
#include "space/boundaryextraction.h"
#include "util/parallelwork.h"

namespace {

// Lists with this many corners fill their three pools at once.
constexpr std::size_t PARALLEL_CORNERS = 1 << 14;

} // namespace

void IndexedMeshBuilder::addFaces(const FaceList& faces)
{
    if (!faces)
        return;
    // Sized once: a mesh of a big scene holds millions of corners.
    const std::size_t first = mesh_.corners.size();
    std::size_t corners = first;
    for (const Face& face : *faces)
        corners += face ? face->vertexCount() : 0;
    mesh_.corners.resize(corners);
    mesh_.polygonStarts.reserve(mesh_.polygonStarts.size() + faces->size());
    std::size_t at = first;
    for (const Face& face : *faces) {
        at += face ? face->vertexCount() : 0;
        mesh_.polygonStarts.push_back(static_cast<std::uint32_t>(at));
    }

    // Each pool takes its own walk over the faces in order.
    const auto walk = [&](auto&& visit) {
        std::size_t k = first;
        for (const Face& face : *faces)
            if (face && face->vertexCount() != 0) {
                visit(*face, k);
                k += face->vertexCount();
            }
    };
    const auto normals = [&] {
        walk([&](const FaceImpl& face, std::size_t k) {
            const Plane& plane = face.plane();
            const std::int32_t normal = normals_.indexOf({plane.a, plane.b, plane.c});
            for (std::size_t i = 0; i < face.vertexCount(); ++i)
                mesh_.corners[k + i].normal = normal;
        });
    };
    const auto positions = [&] {
        walk([&](const FaceImpl& face, std::size_t k) {
            for (const Vertex& vertex : face.vertices())
                mesh_.corners[k++].position = positions_.indexOf({vertex.x, vertex.y, vertex.z});
        });
    };
    const auto texcoords = [&] {
        walk([&](const FaceImpl& face, std::size_t k) {
            for (const Vertex& vertex : face.vertices())
                mesh_.corners[k++].texcoord = texcoords_.indexOf({vertex.u, vertex.v});
        });
    };
    if (corners - first >= PARALLEL_CORNERS && parallelWorkAllowed()) {
        tbb::this_task_arena::isolate([&] { tbb::parallel_invoke(normals, positions, texcoords); });
    } else {
        normals();
        positions();
        texcoords();
    }
}

void IndexedMeshBuilder::addFace(const Face& face)
{
    if (face && face->vertexCount() != 0) {
        const Plane& plane = face->plane();
        const std::int32_t normal = normals_.indexOf({plane.a, plane.b, plane.c});
        for (const Vertex& vertex : face->vertices()) {
            MeshCorner corner;
            corner.texcoord = texcoords_.indexOf({vertex.u, vertex.v});
            corner.normal = normal;
            corner.position = positions_.indexOf({vertex.x, vertex.y, vertex.z});
            mesh_.corners.push_back(corner);
        }
    }
    mesh_.endPolygon();
}

IndexedMesh IndexedMeshBuilder::finish()
{
    mesh_.positions = positions_.takeValues();
    mesh_.normals = normals_.takeValues();
    mesh_.texcoords = texcoords_.takeValues();
    return std::move(mesh_);
}

IndexedMesh buildIndexedMesh(const SpaceNodePtr& tree)
{
    return buildIndexedMesh(collectBoundaryFaces(tree));
}

IndexedMesh buildIndexedMesh(const FaceList& faces)
{
    IndexedMeshBuilder builder;
    builder.addFaces(faces);
    return builder.finish();
}
