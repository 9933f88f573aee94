#include "csg/csgtransform.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "math/mathutil.h"
#include "util/formatstring.h"

namespace {

constexpr float DEGREES_TO_RADIANS = 0.017453292f;

Vec3 firstThree(const std::vector<float>& v)
{
    return Vec3(v.size() > 0 ? v[0] : 0.0f, v.size() > 1 ? v[1] : 0.0f, v.size() > 2 ? v[2] : 0.0f);
}

const char* typeWord(int32_t type)
{
    switch (type) {
    case TRANSFORM_SCALE: return "scale";
    case TRANSFORM_TRANSLATE: return "translate";
    default: return "rotate";
    }
}

// Whether a scale squashes space flat. A factor zero within the tolerance
// does so only when it is also tiny beside the largest factor: a uniform
// scale into a fine unit keeps solids solid.
bool flattens(const Vec3& factors)
{
    const float smallest = std::min({std::fabs(factors.x), std::fabs(factors.y), std::fabs(factors.z)});
    const float largest = std::max({std::fabs(factors.x), std::fabs(factors.y), std::fabs(factors.z)});
    if (smallest == 0.0f || !math::eq(smallest, 0.0f))
        return smallest == 0.0f;
    return math::eq(smallest / largest, 0.0f);
}

} // namespace

CsgTransform::CsgTransform(int32_t type, const Vec3& vector) : vector(vector), type(type)
{
    init();
}

CsgTransform::CsgTransform(int32_t type, const std::vector<float>& vector)
    : vector(firstThree(vector)), type(type)
{
    init();
}

void CsgTransform::init()
{
    // An infinite or NaN component would make a matrix that breaks every
    // plane it touches; refuse it here whatever the caller checked.
    if (type == TRANSFORM_SCALE || type == TRANSFORM_ROTATE_DEGREES || type == TRANSFORM_ROTATE ||
        type == TRANSFORM_TRANSLATE) {
        for (int i = 0; i < 3; ++i)
            if (!std::isfinite(vector[i]))
                throw std::runtime_error(formatString("%s <%g, %g, %g>: the value %g is not a finite number.",
                                                      typeWord(type), vector.x, vector.y, vector.z,
                                                      vector[i]));
    }

    switch (type) {
    case TRANSFORM_SCALE:
        if (flattens(vector))
            throw std::runtime_error("scaling by zero not allowed.");
        matrix = MatrixPair::scale(vector);
        break;

    case TRANSFORM_ROTATE_DEGREES:
        if (vector == Vec3(0.0f, 0.0f, 0.0f)) {
            type = TRANSFORM_NONE;
            break;
        }
        vector = vector * DEGREES_TO_RADIANS;
        type = TRANSFORM_ROTATE;
        [[fallthrough]];

    case TRANSFORM_ROTATE:
        if (!math::eq(vector.x, 0.0f))
            matrix.compose(MatrixPair::rotationX(vector.x));
        if (!math::eq(vector.y, 0.0f))
            matrix.compose(MatrixPair::rotationY(vector.y));
        if (!math::eq(vector.z, 0.0f))
            matrix.compose(MatrixPair::rotationZ(vector.z));
        break;

    case TRANSFORM_TRANSLATE:
        if (vector == Vec3(0.0f, 0.0f, 0.0f)) {
            type = TRANSFORM_NONE;
            break;
        }
        matrix = MatrixPair::translation(vector);
        break;

    default:
        break;
    }
}
