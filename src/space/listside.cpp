#include "space/listside.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "math/boxplane.h"
#include "math/normalmean.h"
#include "space/spacepartition.h"

namespace {

// Planes the box leaves to the faces' tests before the disk is made.
constexpr int DISK_AFTER_PLANES = 4;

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

// The list's vertices in a cylinder about the faces' mean normal: a disk as
// thick as the faces stand off it. The box of a face clipped round by a
// curved solid (a flat piece with a round edge) stands out of the solid's
// planes near its corners; the disk reaches a plane only where the piece's
// edge does, so a list going down such a solid's chain is settled whole at
// nearly every level. The bound is kept safe with wide margins, so it only
// answers where every vertex test would give the same side.
class ListDisk {
public:
    explicit ListDisk(const Bounds& box, const FaceListImpl& faces)
    {
        if (box.isEmpty())
            return;
        for (int k = 0; k < 3; ++k)
            centre_[k] = 0.5 * (static_cast<double>(box.min[k]) + box.max[k]);
        NormalMean mean;
        for (const Face& f : faces)
            mean.add(f->plane());
        Vec3d unit;
        if (!mean.unit(unit))
            return; // the normals disagree: the disk would be no thinner than the box
        normal_[0] = unit.x;
        normal_[1] = unit.y;
        normal_[2] = unit.z;
        double across2 = 0.0;
        for (const Face& f : faces)
            for (const Vertex& v : f->vertices()) {
                const double w[3] = {v.x - centre_[0], v.y - centre_[1], v.z - centre_[2]};
                const double h = w[0] * normal_[0] + w[1] * normal_[1] + w[2] * normal_[2];
                along_ = std::max(along_, std::fabs(h));
                const double u[3] = {w[0] - h * normal_[0], w[1] - h * normal_[1], w[2] - h * normal_[2]};
                across2 = std::max(across2, u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
            }
        across_ = std::sqrt(across2);
        usable_ = std::isfinite(along_) && std::isfinite(across_);
    }

    // -1 or +1 when every vertex lies clearly on that side of the plane, 0
    // when the disk cannot tell.
    int side(const Plane& plane) const
    {
        if (!usable_)
            return 0;
        const double n[3] = {plane.a, plane.b, plane.c};
        const double d = plane.d;
        const double centre = n[0] * centre_[0] + n[1] * centre_[1] + n[2] * centre_[2] + d;
        const double nn = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        const double nm = n[0] * normal_[0] + n[1] * normal_[1] + n[2] * normal_[2];
        const double nLength = std::sqrt(nn);
        const double acrossNormal = std::sqrt(std::max(0.0, nn - nm * nm)) + 1e-7 * nLength;
        const double size = std::fabs(centre_[0]) + std::fabs(centre_[1]) + std::fabs(centre_[2]) + along_ + across_;
        const double reach = (std::fabs(nm) * along_ + acrossNormal * across_) * (1.0 + 1e-9) +
                             1e-9 * (nLength * size + std::fabs(d));
        if (!std::isfinite(centre) || !std::isfinite(reach))
            return 0;
        if (centre + reach < -math::CLEARLY_OFF_PLANE)
            return -1;
        if (centre - reach > math::CLEARLY_OFF_PLANE)
            return 1;
        return 0;
    }

private:
    double centre_[3] = {0.0, 0.0, 0.0};
    double normal_[3] = {0.0, 0.0, 0.0};
    double along_ = 0.0;
    double across_ = 0.0;
    bool usable_ = false;
};

} // namespace

const ISpaceNode* descendOneSided(const ISpaceNode* node, const FaceListImpl& list, int& side)
{
    const Bounds box = boxIfEveryFaceHasVertices(list);
    // The disk costs a pass over the vertices: it is made once the box has
    // left a few planes to the faces' own tests, as down a chain.
    std::optional<ListDisk> disk;
    int unsettled = 0;
    while (const SpacePartition* p = node->asPartition()) {
        int s = math::clearSide(box, p->plane());
        if (s == 0 && (disk || ++unsettled > DISK_AFTER_PLANES)) {
            if (!disk)
                disk.emplace(box, list);
            s = disk->side(p->plane());
        }
        if (s == 0)
            s = listSide(list, p->plane());
        if (s == 0)
            break;
        node = (s < 0 ? p->negative : p->positive).get();
        side = s;
    }
    return node;
}
