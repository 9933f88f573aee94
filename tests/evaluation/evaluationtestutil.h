#pragma once

#include <initializer_list>

#include "face/facelist.h"
#include "face/primitivefaces.h"
#include "math/vec3.h"
#include "space/spacetree.h"

namespace evaltest {

// A face through the positions, counter-clockwise about its normal.
inline Face face(std::initializer_list<Vec3> positions)
{
    std::vector<Vertex> vertices;
    for (const Vec3& p : positions)
        vertices.emplace_back(p);
    return Face::make(0, std::move(vertices));
}

// A square of side s centred on c, facing +z (up) or -z.
inline Face squareZ(Vec3 c, float s, bool up = true)
{
    const float h = s / 2;
    if (up)
        return face({{c.x - h, c.y - h, c.z}, {c.x + h, c.y - h, c.z}, {c.x + h, c.y + h, c.z}, {c.x - h, c.y + h, c.z}});
    return face({{c.x - h, c.y - h, c.z}, {c.x - h, c.y + h, c.z}, {c.x + h, c.y + h, c.z}, {c.x + h, c.y - h, c.z}});
}

inline SpaceNodePtr boxTree(Vec3 lo, Vec3 hi)
{
    return SpaceTree::buildConvex(boxFaces(Bounds(lo, hi), 0));
}

inline double area(const FaceListImpl& faces)
{
    double a = 0;
    for (const Face& f : faces)
        a += f->area();
    return a;
}

} // namespace evaltest
