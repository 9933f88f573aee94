#pragma once

#include <cstdint>
#include <vector>

#include "face/splitstrategy.h"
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

private:
    std::int32_t calls_ = 0;
    std::vector<Matrix4> rotations_;
};
