/*
 * Builds a box's faces by passing the given bounds to boxFaces.
 */
#include "csg/csgbox.h"

#include "face/primitivefaces.h"

FaceList CsgBox::faces(const Bounds& box) const
{
    return boxFaces(box, 0);
}
