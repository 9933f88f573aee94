// Building an indexed mesh walks each face's vertices and looks up the
// vertex's texture coordinates, the face's plane normal and the vertex
// position in three tolerant pools, in that order; each corner stores the
// three indices. Every corner of a face carries the plane's normal, so the
// normal is looked up once per face: only normal lookups change the normal
// pool, so this gives each corner the index a lookup per corner would.

#include "mesh/meshbuilder.h"

#include "face/faceimpl.h"
#include "space/boundaryextraction.h"

void IndexedMeshBuilder::addFaces(const FaceList& faces)
{
    if (!faces)
        return;
    // Sized once: a mesh of a big scene holds millions of corners.
    std::size_t corners = mesh_.corners.size();
    for (const Face& face : *faces)
        corners += face ? face->vertexCount() : 0;
    mesh_.corners.reserve(corners);
    mesh_.polygonStarts.reserve(mesh_.polygonStarts.size() + faces->size());
    for (const Face& face : *faces)
        addFace(face);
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
