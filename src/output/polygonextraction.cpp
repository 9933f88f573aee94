// The boundary of a finished space tree as triangles of a mesh, in the
// pre-order of the boundary extraction.

#include "output/polygonextraction.h"

#include "space/boundaryextraction.h"
#include "space/spacepartition.h"

void appendTreeToMesh(const SpaceNodePtr& tree, Mesh& mesh)
{
    forEachPartition(tree, [&mesh](const SpacePartition& node) {
        if (node.partition.parallel())
            appendTriangles(*node.partition.parallel(), mesh);
        if (node.partition.opposite())
            appendTriangles(*node.partition.opposite(), mesh);
    });
}
