#pragma once

#include "csg/buildrun.h"
#include "csg/csggroup.h"
#include "space/spacenode.h"

// The range of sizes (largest coordinate magnitude) in which trees are built
// as they are written. Outside it, a scene's merges are done at a power of
// two times its size, in [2^SCENE_TARGET_EXPONENT, 2^(SCENE_TARGET_EXPONENT+1)),
// and a primitive's faces at [1, 2) times, and scaled back (csgscene.cpp).
//
// Measured on random CSG scenes (median extent 2.9, nine in ten between 1.7
// and 4.3) converted without any such scaling in units from 2^-8 to 2^8, 300
// scenes each: below an extent of about 0.1 (unit 1/32: 5% wrong, 1/64: 45%)
// the tolerance swallows features, above about 90 (unit 32: 4%, 64: 16%)
// float rounding outgrows it, while from 0.18 to 46 (units 1/16 to 16) the
// only failures were those of unrelated faults. The range keeps a factor of
// about two inside both edges.
inline constexpr double SOUND_RANGE_LOW = 0.25;
inline constexpr double SOUND_RANGE_HIGH = 32.0;
// Scaled scenes go inside the range, to [4, 8), where parts far smaller than
// the whole still get faces of their own.
inline constexpr int SCENE_TARGET_EXPONENT = 2;

bool inSoundRange(double size);

// The power of two (its exponent) the scene's own merges are done at; 0
// inside the range. Throws for a scene whose coordinates leave single
// precision.
int sceneScaleExponent(const CsgGroup& scene);

// The tree of a whole parsed scene, in the scene's own unit. Rescales the
// objects of the scene in place where they lie outside the range, so build
// a scene this way once. Throws as sceneScaleExponent.
SpaceNodePtr buildScene(CsgGroup& scene, const BuildRun& run);

// The rescaling buildScene does before it builds, for a caller that builds
// the scene another way. Once per scene.
void rescaleScene(CsgGroup& scene);

// rescaleScene for a caller that takes the result on and brings it back
// itself: a scene made larger for its merges (a tiny one) keeps its result in
// its frame, 2^exponent times its unit, where the tolerances are sound. A
// scene made smaller is brought back as rescaleScene does: in its unit the
// tolerances are relative anyway, and in its frame the parts far smaller
// than the whole (beside a far part) would fall below them. Returns the
// exponent kept, 0 when none is.
int rescaleSceneKeepingLargerFrame(CsgGroup& scene);
