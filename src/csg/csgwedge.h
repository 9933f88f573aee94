#pragma once

#include "csg/csgpolyhedron.h"

// The wedge inside the axis-aligned box spanned by two corners.
class CsgWedge : public CsgPolyhedron {
public:
    CsgWedge(CsgObject* parent, const Vec3& corner1, const Vec3& corner2)
        : CsgPolyhedron(parent, "wedge", corner1, corner2)
    {
    }

    CsgObject* clone() const override { return new CsgWedge(*this); }

protected:
    FaceList faces(const Bounds& box) const override;
};
