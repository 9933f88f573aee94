#pragma once

#include "csg/csgpolyhedron.h"

// The pyramid inside the axis-aligned box spanned by two corners.
class CsgPyramid : public CsgPolyhedron {
public:
    CsgPyramid(CsgObject* parent, const Vec3& corner1, const Vec3& corner2)
        : CsgPolyhedron(parent, "pyramid", corner1, corner2)
    {
    }

    CsgObject* clone() const override { return new CsgPyramid(*this); }

protected:
    FaceList faces(const Bounds& box) const override;
};
