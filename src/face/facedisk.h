#pragma once

// A flat cylinder around a set of vertices: its axis a direction the
// vertices' polygons face (a face's own normal, or the mean of a list's), its
// height the vertices' spread along it, its radius their spread across it.
// A plane tilted against a round polygon reaches the ball around it long
// before it reaches the polygon; it reaches the disk only where the polygon's
// rim comes near it. The test is conservative: it answers only when every
// vertex distance, as computed, is beyond the threshold on the same side.

#include <vector>

#include "math/plane.h"
#include "math/vertex.h"

class FaceDisk {
public:
    // Around a face's vertices, about the given centre (the face's ball's)
    // and their Newell normal; of no use for a face without area.
    FaceDisk(const double centre[3], const std::vector<Vertex>& vertices) noexcept;

    // Around every vertex that forEachVertex passes on, about the given
    // centre and unit axis.
    template <class ForEachVertex>
    FaceDisk(const double centre[3], const double axis[3], ForEachVertex&& forEachVertex) noexcept
    {
        for (int c = 0; c < 3; ++c) {
            centre_[c] = centre[c];
            normal_[c] = axis[c];
        }
        double across2 = 0.0;
        forEachVertex([&](const Vertex& v) { spread(v, across2); });
        finish(across2);
    }

    // -1 or +1 when every vertex's distance, as Plane::distance computes it,
    // is beyond threshold on that side of the plane, 0 when the disk cannot
    // tell.
    int side(const Plane& plane, double threshold) const noexcept;

private:
    void spread(const Vertex& v, double& across2) noexcept;
    void finish(double across2) noexcept;

    double centre_[3] = {0.0, 0.0, 0.0};
    double normal_[3] = {0.0, 0.0, 0.0};
    double along_ = 0.0;  // farthest vertex off the disk's plane
    double across_ = 0.0; // farthest vertex from the axis
    bool usable_ = false;
};
