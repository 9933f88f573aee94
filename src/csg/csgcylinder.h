#pragma once

#include <cstdint>

#include "csg/csgobject.h"
#include "util/onceflag.h"
#include "math/vec3.h"

class CsgCylinder : public CsgObject {
public:
    static constexpr int32_t DEFAULT_SEGMENTS = 32;
    // Segment counts above this are refused rather than exhausting memory.
    static constexpr int32_t MAX_SEGMENTS = 4096;

    // Throws "cannot create cylinder; length is zero." when base and cap
    // coincide, then "cannot create cylinder; radius is zero." for a zero
    // radius; refuses segments above MAX_SEGMENTS. `open` and `secondCount`
    // are kept but do not change the solid.
    CsgCylinder(CsgObject* parent, const Vec3& base, const Vec3& cap, double radius,
                bool open = false, int32_t segments = DEFAULT_SEGMENTS, int32_t secondCount = 1);

    CsgObject* clone() const override { return new CsgCylinder(*this); }
    SpaceNodePtr buildTree(const BuildRun& run) override;
    bool isSolid() const override { return true; }

    Vec3 base;
    Vec3 cap;
    double radius;
    bool open;
    int32_t segments;
    int32_t secondCount;

private:
    OnceFlag warned; // a degenerate object warns once, however often it is built
};
