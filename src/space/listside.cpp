#include "space/listside.h"

#include <cmath>
#include <optional>

#include "face/facedisk.h"
#include "math/boxplane.h"
#include "math/normalmean.h"
#include "space/spacepartition.h"

namespace {

// Planes the box leaves to the faces' tests before the disk is made.
constexpr int DISK_AFTER_PLANES = 4;

// Lists of at most this many faces averaging at least this many vertices
// are judged face by face.
constexpr std::size_t FEW_FACES = 8;
constexpr std::size_t LARGE_FACE_VERTICES = 32;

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

// The list's vertices in a disk about the faces' mean normal, as thick as
// the faces stand off it; none when the list has no box or its normals
// disagree (the disk would be no thinner than the box). The box of a face
// clipped round by a curved solid (a flat piece with a round edge) stands
// out of the solid's planes near its corners; the disk reaches a plane only
// where the piece's edge does, so a list going down such a solid's chain is
// settled whole at nearly every level.
std::optional<FaceDisk> listDisk(const Bounds& box, const FaceListImpl& faces)
{
    if (box.isEmpty())
        return std::nullopt;
    NormalMean mean;
    for (const Face& f : faces)
        mean.add(f->plane());
    Vec3d unit;
    if (!mean.unit(unit))
        return std::nullopt;
    double centre[3];
    for (int k = 0; k < 3; ++k)
        centre[k] = 0.5 * (static_cast<double>(box.min[k]) + box.max[k]);
    const double axis[3] = {unit.x, unit.y, unit.z};
    return FaceDisk(centre, axis, [&](auto&& take) {
        for (const Face& f : faces)
            for (const Vertex& v : f->vertices())
                take(v);
    });
}

// A few faces with many vertices: each face's own ball and disk, kept from
// level to level, answer for it; the list's box and disk would cost a pass
// over all the vertices for every new list (as each cut down a chain makes).
bool fewLargeFaces(const FaceListImpl& list)
{
    if (list.size() > FEW_FACES)
        return false;
    std::size_t vertices = 0;
    for (const Face& f : list)
        vertices += f->vertexCount();
    return vertices >= LARGE_FACE_VERTICES * list.size();
}

} // namespace

const ISpaceNode* descendOneSided(const ISpaceNode* node, const FaceListImpl& list, int& side)
{
    if (fewLargeFaces(list)) {
        while (const SpacePartition* p = node->asPartition()) {
            const int s = listSide(list, p->plane());
            if (s == 0)
                break;
            node = (s < 0 ? p->negative : p->positive).get();
            side = s;
        }
        return node;
    }
    const Bounds box = boxIfEveryFaceHasVertices(list);
    // The disk costs a pass over the vertices: it is made once the box has
    // left a few planes to the faces' own tests, as down a chain.
    std::optional<FaceDisk> disk;
    bool diskMade = false;
    int unsettled = 0;
    while (const SpacePartition* p = node->asPartition()) {
        const Plane plane = p->plane();
        int s = math::clearSide(box, plane);
        if (s == 0 && (diskMade || ++unsettled > DISK_AFTER_PLANES)) {
            if (!diskMade) {
                disk = listDisk(box, list);
                diskMade = true;
            }
            if (disk)
                s = disk->side(plane, math::CLEARLY_OFF_PLANE);
        }
        if (s == 0)
            s = listSide(list, plane);
        if (s == 0)
            break;
        node = (s < 0 ? p->negative : p->positive).get();
        side = s;
    }
    return node;
}
