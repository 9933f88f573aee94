#pragma once

// Building the format-neutral mesh from boundary faces.

#include "face/facelist.h"
#include "mesh/indexedmesh.h"
#include "mesh/valuepool.h"
#include "space/spacenode.h"

// Pools the corners of faces into an IndexedMesh, one polygon per face.
class IndexedMeshBuilder {
public:
    // One polygon per face handle of the list, in list order; a null list adds none.
    void addFaces(const FaceList& faces);
    // A null face or one without vertices still adds a polygon, with no corners.
    void addFace(const Face& face);

    // The mesh built so far; the builder is spent afterwards.
    IndexedMesh finish();

private:
    IndexedMesh mesh_;
    ValuePool<3> positions_;
    ValuePool<3> normals_;
    ValuePool<2> texcoords_;
};

// The boundary of a finished tree (collectBoundaryFaces order) as a mesh. A
// null tree or a leaf gives an empty mesh.
IndexedMesh buildIndexedMesh(const SpaceNodePtr& tree);

// The faces of the list as a mesh, one polygon per face handle.
IndexedMesh buildIndexedMesh(const FaceList& faces);
