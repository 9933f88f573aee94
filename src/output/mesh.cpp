/*
 * Forwards to the face list, which triangulates straight into the mesh.
 */
#include "output/mesh.h"

void appendTriangles(const FaceListImpl& faces, Mesh& mesh)
{
    faces.triangulate(mesh);
}
