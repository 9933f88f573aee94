// Splitting planes for convex meshes. Calls cycle through the directions
// -X, +X, -Y, +Y, -Z, +Z; every six calls the next matrix of a fixed table
// rotates them (the identity first, then rotations about Z, X and Y by seven
// angles between pi/16 and 7 pi/16). A call takes the first face whose plane
// is most nearly parallel to its direction, so successive cuts of a convex
// mesh run around it instead of piling up on one side.

#include "face/convexmeshsplit.h"

#include <cmath>
#include <numbers>

#include "math/mathutil.h"

ConvexMeshSplit::ConvexMeshSplit()
{
    // Each angle is the float nearest to its exact value: worked out in double
    // and rounded once (multiples of a float pi would miss 5 pi/16 and 7 pi/16
    // by an ulp).
    constexpr double pi = std::numbers::pi;
    const float angles[] = {float(pi / 2),      float(pi / 4),      float(pi / 8),
                            float(3 * pi / 8),  float(pi / 16),     float(3 * pi / 16),
                            float(5 * pi / 16), float(7 * pi / 16)};
    const float quarterTurn = float(pi / 2);
    rotations_.reserve(TABLE_SIZE);
    for (const float angle : angles) {
        if (math::eq(angle, quarterTurn)) {
            rotations_.push_back(Matrix4::identity());
        } else {
            rotations_.push_back(rotationZ(angle));
            rotations_.push_back(rotationX(angle));
            rotations_.push_back(rotationY(angle));
        }
    }
}

Vec3 ConvexMeshSplit::direction(int k) const
{
    const int axis = (k % 6) / 2;
    const float sign = (k % 2 != 0) ? 1.0f : -1.0f;
    Vec3 d;
    d[axis] = sign;
    const Matrix4& m = rotations_[static_cast<std::size_t>((k / 6) % TABLE_SIZE)];
    return transformDirection(d, m);
}

Plane ConvexMeshSplit::getSplitter(const FaceListImpl& faces, int /*depth*/)
{
    const Vec3 d = nextDirection();
    float best = 1000.0f;
    Plane result;
    for (const Face& f : faces) {
        const Plane& p = f->plane();
        const float l = alignment(d, p);
        if (improves(l, best)) {
            best = l;
            result = p;
        }
        if (settles(l))
            break;
    }
    return result;
}
