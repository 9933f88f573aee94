#include "output/cleanoutput.h"

#include "clean/cleansurface.h"
#include "output/objwriter.h"
#include "space/boundaryextraction.h"

void writeCleanTreeAsObj(const SpaceNodePtr& tree, const std::string& path, Mesh& mesh)
{
    const FaceList boundary = collectBoundaryFaces(tree);
    const FaceList faces = toFaceList(cleanFaces(*boundary));
    appendTriangles(*faces, mesh);
    ObjWriteOptions options;
    writeObjFile(path, options, faces);
}
