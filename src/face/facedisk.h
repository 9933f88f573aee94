#pragma once

// A flat cylinder around the vertices of a face with many of them: its axis
// is the polygon's normal, its height the vertices' spread off their plane
// (rounding only, for a planar face), its radius their spread within it.
// A plane tilted against a round polygon reaches the ball around it long
// before it reaches the polygon; it reaches the disk only where the polygon's
// rim comes near it. The test is conservative like the ball's: it answers
// only when every vertex distance, as computed, is beyond the tolerance on
// the same side.

#include <vector>

#include "math/plane.h"
#include "math/vertex.h"

class FaceDisk {
public:
    explicit FaceDisk(const std::vector<Vertex>& vertices) noexcept;

    // -1 or +1 when every vertex is beyond the tolerance on that side of the
    // plane, 0 when the disk cannot tell.
    int side(const Plane& plane) const noexcept;

private:
    double centre_[3] = {0.0, 0.0, 0.0};
    double normal_[3] = {0.0, 0.0, 0.0};
    double along_ = 0.0;  // farthest vertex off the disk's plane
    double across_ = 0.0; // farthest vertex from the axis
    bool usable_ = false;
};
