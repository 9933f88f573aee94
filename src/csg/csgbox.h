#pragma once

#include "csg/csgpolyhedron.h"

// The box inside the axis-aligned box spanned by two corners.
class CsgBox : public CsgPolyhedron {
public:
    CsgBox(CsgObject* parent, const Vec3& corner1, const Vec3& corner2)
        : CsgPolyhedron(parent, "box", corner1, corner2)
    {
    }

    CsgObject* clone() const override { return new CsgBox(*this); }

protected:
    FaceList faces(const Bounds& box) const override;
};
