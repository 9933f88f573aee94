#pragma once

#include "csg/buildrun.h"
#include "csg/csggroup.h"
#include "space/spacenode.h"

// The range of sizes (largest coordinate magnitude) in which trees are built
// as they are written. Outside it, a scene is scaled by a power of two into
// [2^SCENE_TARGET_EXPONENT, 2^(SCENE_TARGET_EXPONENT+1)), and a primitive's
// own faces into [1, 2), and back (see csgscene.cpp). Measured
// on random scenes converted in units from 2^-12 to 2^12: PLACEHOLDER
inline constexpr double SOUND_RANGE_LOW = 0.25;
inline constexpr double SOUND_RANGE_HIGH = 32.0;
// Scenes go to the middle of the range, in the octave [4, 8), where parts
// far smaller than the whole still get faces of their own.
inline constexpr int SCENE_TARGET_EXPONENT = 2;

bool inSoundRange(double size);

// The power of two (its exponent) the scene is built at; 0 inside the range.
// Throws for a scene whose coordinates leave single precision.
int sceneScaleExponent(const CsgGroup& scene);

// The tree of a whole parsed scene, in the scene's own unit. Scales the
// objects of the scene in place when they lie outside the range.
SpaceNodePtr buildScene(CsgGroup& scene, const BuildRun& run);
