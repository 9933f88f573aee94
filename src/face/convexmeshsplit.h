#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "face/splitstrategy.h"
#include "math/mathutil.h"
#include "math/matrix4.h"
#include "math/vec3.h"

// Splits convex meshes by cycling through a fixed sequence of directions
// (-X, +X, -Y, +Y, -Z, +Z, each group of six calls rotated by the next entry
// of a 22-matrix table) and taking the first face whose plane is most nearly
// parallel to the current direction. One object serves one tree construction:
// its call counter numbers the nodes in the order their planes are asked for.
class ConvexMeshSplit : public ISplitStrategy {
public:
    static constexpr int TABLE_SIZE = 22;

    ConvexMeshSplit();
    Plane getSplitter(const FaceListImpl& faces, int depth) override;

    int callCount() const { return calls_; }
    const std::vector<Matrix4>& rotations() const { return rotations_; }
    // The direction call number k uses.
    Vec3 direction(int k) const;
    // The direction of the next call, counting it as made.
    Vec3 nextDirection() { return direction(calls_++); }

    // The rule of a call, for anyone who picks the same face faster: the
    // planes are scanned in list order with best starting at 1000; a plane
    // whose alignment improves on best becomes the result, and the scan ends
    // at the first plane whose alignment settles it.
    static float alignment(const Vec3& d, const Plane& p) { return std::fabs(d.x * p.a + d.y * p.b + d.z * p.c); }
    static bool improves(float l, float best) { return l < best - math::EPSILON_FLOAT * (l + 1.0f); }
    static bool settles(float l) { return l <= math::EPSILON_FLOAT * (l + 1.0f); }

private:
    std::int32_t calls_ = 0;
    std::vector<Matrix4> rotations_;
};
