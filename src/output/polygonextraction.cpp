// The boundary of a finished space tree as triangles of a mesh, in the
// pre-order of the boundary extraction.

#include "output/polygonextraction.h"

#include "face/faceimpl.h"
#include "space/boundaryextraction.h"
#include "space/spacepartition.h"

namespace {

std::size_t triangleCount(const FaceList& faces)
{
    std::size_t count = 0;
    if (faces)
        for (const Face& face : *faces)
            count += face->vertexCount() >= 3 ? face->vertexCount() - 2 : 0;
    return count;
}

} // namespace

void appendTreeToMesh(const SpaceNodePtr& tree, Mesh& mesh)
{
    // Sized once: growing a list of millions of triangles step by step holds
    // the old and the new copy at once.
    std::size_t count = mesh.size();
    forEachPartition(tree, [&count](const SpacePartition& node) {
        count += triangleCount(node.partition.parallel()) + triangleCount(node.partition.opposite());
    });
    mesh.reserve(count);
    forEachPartition(tree, [&mesh](const SpacePartition& node) {
        if (node.partition.parallel())
            appendTriangles(*node.partition.parallel(), mesh);
        if (node.partition.opposite())
            appendTriangles(*node.partition.opposite(), mesh);
    });
}
