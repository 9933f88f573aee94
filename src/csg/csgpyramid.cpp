/*
 * Makes the pyramid's faces from the given box alone, under face id 0.
 */
#include "csg/csgpyramid.h"

#include "face/primitivefaces.h"

FaceList CsgPyramid::faces(const Bounds& box) const
{
    return pyramidFaces(box, 0);
}
