/*
 * Expands an indexed mesh into free-standing triangles: each fan corner's three pool indices are
 * resolved into a full vertex, and the triangles go after those the caller's mesh already holds.
 */
#include "output/cleanoutput.h"

namespace {

Vertex vertexAt(const IndexedMesh& mesh, const MeshCorner& c)
{
    const auto& p = mesh.positions[c.position];
    const auto& n = mesh.normals[c.normal];
    const auto& t = mesh.texcoords[c.texcoord];
    Vertex v(p[0], p[1], p[2]);
    v.setNormal(Vec3(n[0], n[1], n[2]));
    v.u = t[0];
    v.v = t[1];
    return v;
}

} // namespace

void appendMeshTriangles(const IndexedMesh& indexed, Mesh& mesh)
{
    for (std::size_t i = 0; i < indexed.polygonCount(); ++i) {
        const auto poly = indexed.polygon(i);
        // Slivers with repeated positions are kept here.
        for (std::size_t k = 1; k + 1 < poly.size(); ++k)
            mesh.push_back({vertexAt(indexed, poly[0]), vertexAt(indexed, poly[k]), vertexAt(indexed, poly[k + 1])});
    }
}
