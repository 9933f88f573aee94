#pragma once

// A ball around a face's vertices, found on first use, that settles most
// classifications against a plane from the ball's centre alone. A face far
// from the plane (most faces of a large split) then needs one distance instead
// of one per vertex, and its vertex array is not read. The test is
// conservative: it answers only when every vertex would have come out on the
// same side with the tolerance, allowing for the rounding of every step, so
// its answers are the vertex loop's; otherwise the loop decides. A face
// with many vertices (a polygon clipped round by a curved solid) also gets a
// disk, asked when the ball cannot tell.

#include <atomic>
#include <vector>

#include "face/facedisk.h"
#include "math/plane.h"
#include "math/vertex.h"

class FaceBall {
public:
    FaceBall() = default;
    // A copy of a face with the same positions keeps its ball (the disk is
    // made again when needed).
    FaceBall(const FaceBall& other) noexcept;
    FaceBall& operator=(const FaceBall&) = delete;
    ~FaceBall();

    // The positions changed: the ball is found again on next use.
    void forget() noexcept;

    // -1 when every vertex is behind the plane beyond the tolerance, +1 when
    // every one is in front of it, 0 when the ball cannot tell.
    int side(const Plane& plane, const std::vector<Vertex>& vertices) const noexcept;

private:
    void find(const std::vector<Vertex>& vertices) const noexcept;
    [[gnu::noinline]] int diskSide(const Plane& plane, const std::vector<Vertex>& vertices) const noexcept;

    // Any thread may find the ball, always with the same values; known_ is
    // set after them and read before them.
    mutable std::atomic<float> x_{0.0f};
    mutable std::atomic<float> y_{0.0f};
    mutable std::atomic<float> z_{0.0f};
    mutable std::atomic<float> radius_{0.0f};
    mutable std::atomic<bool> known_{false};
    // Made on first need by any thread; the first one made is kept.
    mutable std::atomic<const FaceDisk*> disk_{nullptr};
};
