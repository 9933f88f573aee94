#include "space/listside.h"

#include <cmath>

#include "math/boxplane.h"
#include "space/spacepartition.h"

namespace {

// -1 or +1 when every face lies on that side of the plane (touching it at
// most), 0 when some face spans it or lies in it, or faces lie on both sides.
int listSide(const FaceListImpl& faces, const Plane& plane)
{
    int side = 0;
    for (const Face& f : faces) {
        const Classification c = f->classify(plane);
        const int s = c == CLASS_POSITIVE ? 1 : c == CLASS_NEGATIVE ? -1 : 0;
        if (s == 0 || (side != 0 && s != side))
            return 0;
        side = s;
    }
    return side;
}

// The box of the list's vertices; an empty box when a face has no vertex
// (such a face is coplanar with every plane) or a coordinate is NaN (a box
// leaves it out, the vertex tests do not), so that no box decides then.
Bounds boxIfEveryFaceHasVertices(const FaceListImpl& faces)
{
    Bounds box;
    for (const Face& f : faces) {
        if (f->vertexCount() == 0)
            return Bounds();
        for (const Vertex& v : f->vertices()) {
            if (std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z))
                return Bounds();
            box.add(v.position());
        }
    }
    return box;
}

} // namespace

const ISpaceNode* descendOneSided(const ISpaceNode* node, const FaceListImpl& list, int& side)
{
    const Bounds box = boxIfEveryFaceHasVertices(list);
    while (const SpacePartition* p = node->asPartition()) {
        int s = math::clearSide(box, p->plane());
        if (s == 0)
            s = listSide(list, p->plane());
        if (s == 0)
            break;
        node = (s < 0 ? p->negative : p->positive).get();
        side = s;
    }
    return node;
}
