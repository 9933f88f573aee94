#pragma once

#include <cstdint>
#include <vector>

#include "math/matrixpair.h"
#include "math/vec3.h"

// Kinds of transformation. TRANSFORM_ROTATE_DEGREES is only an argument to the
// constructor (it becomes TRANSFORM_ROTATE or TRANSFORM_NONE); TRANSFORM_MATRIX
// is recognised by the parser and refused before a record is made.
enum CsgTransformType : int32_t {
    TRANSFORM_NONE = 0,
    TRANSFORM_SCALE = 1,
    TRANSFORM_ROTATE_DEGREES = 2,
    TRANSFORM_ROTATE = 3,
    TRANSFORM_TRANSLATE = 4,
    TRANSFORM_MATRIX = 5,
};

// One transformation written in a scene, with its forward/inverse pair.
class CsgTransform {
public:
    using enum CsgTransformType;

    // Throws std::runtime_error("scaling by zero not allowed.") for a scale
    // with a component that is zero within the tolerance. A rotation or
    // translation by (0,0,0) becomes TRANSFORM_NONE with the identity pair.
    CsgTransform(int32_t type, const Vec3& vector);
    // Takes the first three components; missing ones are 0.
    CsgTransform(int32_t type, const std::vector<float>& vector);

    Vec3 vector;       // for a rotation: the angles in radians
    MatrixPair matrix; // identity unless the type says otherwise
    int32_t type;

private:
    void init();
};
