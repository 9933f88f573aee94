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

// A whole parsed scene's boundary as the clean mode finds it: the scene is put
// in its frames (once per scene) and evaluated with balanced merges where only
// the solid counts. The faces lie at 2^exponent times the scene's unit: in the
// scene's frame for a tiny scene, else in its unit (exponent 0).
struct SceneBoundary {
    FaceList faces;
    int exponent = 0;
};
SceneBoundary evaluateSceneBoundary(CsgGroup& scene, const BuildRun& run);
