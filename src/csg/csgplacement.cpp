/*
 * Computes the axis length and the matrix pair that stands an upright solid on its axis.
 */
#include "csg/csgplacement.h"

MatrixPair axisPlacement(const Vec3& base, const Vec3& cap, const MatrixPair& m, double& length)
{
    Vec3d d = Vec3d(cap) - Vec3d(base);
    length = static_cast<double>(std::sqrt(static_cast<long double>(d.x) * d.x +
                                           static_cast<long double>(d.y) * d.y +
                                           static_cast<long double>(d.z) * d.z));
    // Coinciding points keep a zero d instead of dividing by zero. From <0, 0, 0> to <3, 4, 0>,
    // length is 5 and d <0.6, 0.8, 0>.
    if (length != 0.0)
        d = d / length;
    MatrixPair placement = MatrixPair::rotationBetween(Vec3(0.0f, 1.0f, 0.0f), d.toFloat());
    placement.compose(MatrixPair::translation(base));
    placement.compose(m);
    return placement;
}
