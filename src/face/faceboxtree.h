#pragma once

#include <cstdint>
#include <vector>

#include "face/faceimpl.h"
#include "math/bounds.h"
#include "math/plane.h"

// A bounding-box hierarchy over a fixed array of faces, for finding the few
// faces that may come near a plane when nearly all lie well behind it. Faces
// can be taken out; the boxes stay as built, which only makes them larger
// than needed.
class FaceBoxTree {
public:
    // The array must outlive the tree; its entries may be replaced by faces
    // that lie within the ones they replace (pieces of them).
    explicit FaceBoxTree(const std::vector<Face>& faces);

    // Takes face i (an index into the array given at construction) out of
    // later queries.
    void remove(std::uint32_t i);

    // Appends the indices of the faces still in the tree that may have a
    // vertex whose distance to the plane is at least `limit` (in double, as
    // Plane::distance computes it); every other face has all its vertices
    // below it. Unordered.
    void collectReaching(const Plane& plane, double limit, std::vector<std::uint32_t>& out) const;

private:
    // A box turned to the node's mean normal. Round a patch of a curved
    // surface it is thin across the surface, so a plane tangent to the
    // surface near the patch reaches it only when the patch is close by.
    struct Frame {
        double axis[3][3];
        double low[3];
        double high[3];
    };

    struct Node {
        Bounds box;
        std::uint32_t begin = 0; // range of order_ below this node
        std::uint32_t end = 0;
        std::int32_t left = -1; // -1 for a leaf
        std::int32_t right = -1;
        std::int32_t parent = -1;
        std::uint32_t live = 0; // faces of the range still in the tree
        Frame frame{};
    };

    const std::vector<Face>& faces_;
    std::vector<Node> nodes_;
    std::vector<std::uint32_t> order_;  // face indices, grouped by node
    std::vector<std::int32_t> leafOf_;  // per face
    std::vector<std::uint8_t> present_; // per face
};
