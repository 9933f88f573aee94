#pragma once

#include "csg/csgobject.h"
#include "face/facelist.h"
#include "math/bounds.h"
#include "math/vec3.h"

// A solid cut from the axis-aligned box spanned by two corners: the box
// itself, a pyramid or a wedge. They differ only in their faces.
class CsgPolyhedron : public CsgObject {
public:
    SpaceNodePtr buildTree(const BuildRun& run) override;
    bool isSolid() const override { return true; }

    Vec3 minCorner;
    Vec3 maxCorner;

protected:
    // Keeps the component-wise minimum and maximum of the corners. Reports an
    // assertion failure and throws "cannot create <kind>; volume is zero."
    // when the box is flat.
    CsgPolyhedron(CsgObject* parent, const char* kind, const Vec3& corner1, const Vec3& corner2);

    // The outward faces of the solid inside the corner box.
    virtual FaceList faces(const Bounds& box) const = 0;
};
