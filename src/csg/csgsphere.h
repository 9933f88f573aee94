#pragma once

#include <cstdint>

#include "csg/csgobject.h"
#include "util/onceflag.h"
#include "math/vec3.h"

class CsgSphere : public CsgObject {
public:
    static constexpr int32_t DEFAULT_RESOLUTION = 16;
    // A sphere has resolution^2 faces; larger resolutions are refused rather
    // than exhausting memory.
    static constexpr int32_t MAX_RESOLUTION = 1024;

    // Throws "cannot create sphere; radius is zero." for a radius that is zero
    // within the tolerance, and refuses a resolution above MAX_RESOLUTION.
    // A negative radius is accepted.
    CsgSphere(CsgObject* parent, const Vec3& centre, double radius,
              int32_t resolution = DEFAULT_RESOLUTION);

    CsgObject* clone() const override { return new CsgSphere(*this); }
    SpaceNodePtr buildTree(const BuildRun& run) override;
    bool isSolid() const override { return true; }

    Vec3 centre;
    double radius;
    int32_t resolution;

private:
    OnceFlag warned; // a degenerate object warns once, however often it is built
};
