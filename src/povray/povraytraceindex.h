#pragma once

#include <cstdint>
#include <vector>

#include "face/facelist.h"
#include "math/vec3.h"

// The boundary faces of a converted solid, arranged for ray queries: a
// bounding-volume tree over the faces, so that a scene tracing many rays
// against one object (trace() in a loop) does not test every face each time.
class PovrayTraceIndex {
public:
    struct Hit {
        bool found = false;
        Vec3d point;
        Vec3d normal; // unit
    };

    explicit PovrayTraceIndex(const FaceList& faces);

    // The nearest crossing of the surface along start + t dir for t > 0; of
    // faces hit at the same t, the first in the list.
    Hit nearest(const Vec3d& start, const Vec3d& dir) const;

private:
    struct Polygon {
        std::vector<Vec3d> corners;
        Vec3d normal; // Newell's, not unit
        Vec3d lo, hi;
    };
    struct Node {
        Vec3d lo, hi;
        std::uint32_t first = 0; // leaf: first polygon in order_; inner: left child
        std::uint32_t count = 0; // leaf: polygon count; inner: 0 (right child follows the left subtree)
        std::uint32_t right = 0;
    };

    std::uint32_t build(std::uint32_t begin, std::uint32_t end);
    // Entry t of the ray into the padded box, or infinity when it misses it.
    static double enter(const Node& node, const Vec3d& start, const Vec3d& dir);

    std::vector<Polygon> polygons_;
    std::vector<std::uint32_t> order_;
    std::vector<Node> nodes_;
};
