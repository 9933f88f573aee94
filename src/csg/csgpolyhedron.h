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

    // What tells the three solids apart: their name in messages, where their
    // volume check reports from, and their faces inside the corner box.
    struct Kind {
        const char* name;
        const char* checkLocation;
        int checkLine;
        FaceList (*faces)(const Bounds& box, int faceid);
    };

protected:
    // Keeps the component-wise minimum and maximum of the corners. Reports an
    // assertion failure and throws "cannot create <kind>; volume is zero."
    // when the box is flat.
    CsgPolyhedron(CsgObject* parent, const Kind& kind, const Vec3& corner1, const Vec3& corner2);

private:
    FaceList (*makeFaces)(const Bounds& box, int faceid);
};

// The box inside the axis-aligned box spanned by two corners.
class CsgBox : public CsgPolyhedron {
public:
    CsgBox(CsgObject* parent, const Vec3& corner1, const Vec3& corner2);
    CsgObject* clone() const override { return new CsgBox(*this); }
};

// The pyramid inside it: the bottom face as base, the centre of the top face as apex.
class CsgPyramid : public CsgPolyhedron {
public:
    CsgPyramid(CsgObject* parent, const Vec3& corner1, const Vec3& corner2);
    CsgObject* clone() const override { return new CsgPyramid(*this); }
};

// The wedge inside it: the bottom face as base, a ridge along z over the middle of the top face.
class CsgWedge : public CsgPolyhedron {
public:
    CsgWedge(CsgObject* parent, const Vec3& corner1, const Vec3& corner2);
    CsgObject* clone() const override { return new CsgWedge(*this); }
};
