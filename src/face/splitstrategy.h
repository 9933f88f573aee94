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
    // True when a call's answer depends on its list alone, not on the calls
    // before it: then the two sides of a node can be built in any order, or
    // at once.
    virtual bool answersByListAlone() const { return false; }
};
