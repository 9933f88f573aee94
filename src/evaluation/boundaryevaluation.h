#pragma once

#include "csg/buildrun.h"
#include "csg/csggroup.h"
#include "face/facelist.h"

// The clean mode's boundary of a scene, found without merging trees: each
// primitive's tree is built as usual, and each face of each part is kept
// where the group's operation makes it part of the result's boundary, as the
// other parts' trees decide. Null when the scene holds no geometry. The scene
// must already be at the scale it is built at (see buildScene).
FaceList evaluateBoundary(CsgGroup& scene, const BuildRun& run);
