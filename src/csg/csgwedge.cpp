/*
 * Builds the wedge's faces from the box through wedgeFaces.
 */
#include "csg/csgwedge.h"

#include "face/primitivefaces.h"

FaceList CsgWedge::faces(const Bounds& box) const
{
    return wedgeFaces(box, 0);
}
