#pragma once

#include "math/matrixpair.h"
#include "math/vec3.h"

// The pair that stands a solid built along +Y from height 0 on the axis from
// base to cap: rotate +Y onto the axis, move to base, then apply m.
// `length` receives the distance from base to cap.
MatrixPair axisPlacement(const Vec3& base, const Vec3& cap, const MatrixPair& m, double& length);
