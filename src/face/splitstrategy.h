#pragma once

#include "face/facelist.h"
#include "math/plane.h"

// Chooses the splitting plane of a tree node from the faces to be split. Every
// strategy returns the plane of one of the faces, so that face always lies in
// the plane with the plane's orientation.
class ISplitStrategy {
public:
    virtual ~ISplitStrategy() = default;
    // depth: recursion depth of the tree construction (0 at the root).
    virtual Plane getSplitter(const FaceListImpl& faces, int depth) = 0;
};
