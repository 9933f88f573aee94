#pragma once

#include <cstdint>

#include "csg/csgobject.h"
#include "util/onceflag.h"
#include "math/vec3.h"

class CsgCone : public CsgObject {
public:
    static constexpr int32_t DEFAULT_SEGMENTS = 32;
    static constexpr int32_t MAX_SEGMENTS = 4096;

    // No geometric checks (a degenerate cone builds no faces and warns);
    // refuses segments above MAX_SEGMENTS.
    CsgCone(CsgObject* parent, const Vec3& base, double baseRadius, const Vec3& cap,
            double capRadius, bool open = false, int32_t segments = DEFAULT_SEGMENTS,
            int32_t secondCount = 1);

    CsgObject* clone() const override { return new CsgCone(*this); }
    SpaceNodePtr buildTree(const BuildRun& run) override;
    bool isSolid() const override { return true; }

    Vec3 base;
    Vec3 cap;
    double baseRadius;
    double capRadius;
    bool open;
    int32_t segments;
    int32_t secondCount;

private:
    OnceFlag warned; // a degenerate object warns once, however often it is built
};
