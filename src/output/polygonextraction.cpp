// The boundary of a finished space tree as triangles of a mesh and as an OBJ
// file, in the pre-order of the boundary extraction.

#include "output/polygonextraction.h"

#include "output/objwriter.h"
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

void writeTreeAsObj(const SpaceNodePtr& tree, const std::string& path)
{
    ObjWriteOptions options;
    options.positions = true;
    options.normals = true;
    options.texcoords = true;
    options.smoothing = false;
    options.reverse = false;
    writeObjFile(path, options, collectBoundaryFaces(tree));
}
