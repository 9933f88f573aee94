#pragma once

#include <cfloat>

#include "math/vec3.h"

// Axis-aligned box, min corner then max corner. The default box is empty
// (min at +FLT_MAX, max at -FLT_MAX), so adding the first point makes it that point.
struct Bounds {
    Vec3 min{FLT_MAX, FLT_MAX, FLT_MAX};
    Vec3 max{-FLT_MAX, -FLT_MAX, -FLT_MAX};

    constexpr Bounds() = default;
    constexpr Bounds(const Vec3& min_, const Vec3& max_) : min(min_), max(max_) {}

    // True while nothing has been added (any min component above its max).
    constexpr bool isEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }

    constexpr void add(const Vec3& p)
    {
        if (p.x < min.x) min.x = p.x;
        if (p.y < min.y) min.y = p.y;
        if (p.z < min.z) min.z = p.z;
        if (p.x > max.x) max.x = p.x;
        if (p.y > max.y) max.y = p.y;
        if (p.z > max.z) max.z = p.z;
    }

    // 0, 1 or 2 for the axis along which the box is longest; the first of
    // equal ones.
    constexpr int longestSide() const
    {
        const Vec3 extent = max - min;
        return extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
    }

    // Union with another box (componentwise min and max; an empty box adds nothing).
    constexpr void add(const Bounds& other)
    {
        if (other.min.x < min.x) min.x = other.min.x;
        if (other.min.y < min.y) min.y = other.min.y;
        if (other.min.z < min.z) min.z = other.min.z;
        if (other.max.x > max.x) max.x = other.max.x;
        if (other.max.y > max.y) max.y = other.max.y;
        if (other.max.z > max.z) max.z = other.max.z;
    }
};
