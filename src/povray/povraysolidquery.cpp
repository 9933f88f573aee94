// A ray is traced against the boundary faces of the converted solid: each
// face is a convex polygon, so a hit is a crossing of its plane that lies on
// the inner side of every edge; the nearest hit wins.
#include "povray/povraysolidquery.h"

#include <cmath>
#include <limits>

#include "space/boundaryextraction.h"

const PovraySolidQuery::Solid& PovraySolidQuery::solid(const std::shared_ptr<const CsgObject>& object)
{
    const auto found = solids_.find(object.get());
    if (found != solids_.end())
        return found->second;
    Solid s;
    s.keep = object;
    std::unique_ptr<CsgObject> copy(object->clone());
    s.tree = copy->build(nullptr);
    s.faces = collectBoundaryFaces(s.tree);
    return solids_.emplace(object.get(), std::move(s)).first->second;
}

bool PovraySolidQuery::inside(const std::shared_ptr<const CsgObject>& object, const double p[3])
{
    const Solid& s = solid(object);
    return s.tree && s.tree->locatePoint(Vec3(static_cast<float>(p[0]), static_cast<float>(p[1]),
                                              static_cast<float>(p[2]))) < 0;
}

PovraySolidQuery::Hit PovraySolidQuery::trace(const std::shared_ptr<const CsgObject>& object, const double start[3],
                                              const double dir[3])
{
    Hit hit;
    const Solid& s = solid(object);
    if (!s.faces)
        return hit;
    const Vec3d o(start[0], start[1], start[2]);
    const Vec3d d(dir[0], dir[1], dir[2]);
    double best = std::numeric_limits<double>::infinity();
    for (const Face& f : *s.faces) {
        const auto& v = f->vertices();
        if (v.size() < 3)
            continue;
        Vec3d n;
        for (size_t i = 0; i < v.size(); ++i) { // Newell's normal
            const Vec3d a(v[i].position()), b(v[(i + 1) % v.size()].position());
            n.x += (a.y - b.y) * (a.z + b.z);
            n.y += (a.z - b.z) * (a.x + b.x);
            n.z += (a.x - b.x) * (a.y + b.y);
        }
        const double denom = dot(n, d);
        if (denom == 0.0)
            continue;
        const double t = dot(n, Vec3d(v[0].position()) - o) / denom;
        if (!(t > 1e-9) || t >= best)
            continue;
        const Vec3d p = o + d * t;
        bool within = true;
        for (size_t i = 0; i < v.size() && within; ++i) {
            const Vec3d a(v[i].position()), b(v[(i + 1) % v.size()].position());
            within = dot(cross(b - a, p - a), n) >= -1e-12 * dot(n, n);
        }
        if (!within)
            continue;
        best = t;
        const Vec3d u = normalize(n);
        hit.found = true;
        hit.point[0] = p.x;
        hit.point[1] = p.y;
        hit.point[2] = p.z;
        hit.normal[0] = u.x;
        hit.normal[1] = u.y;
        hit.normal[2] = u.z;
    }
    return hit;
}

bool PovraySolidQuery::bounds(const std::shared_ptr<const CsgObject>& object, double lo[3], double hi[3])
{
    const Solid& s = solid(object);
    if (!s.faces || s.faces->empty())
        return false;
    const Bounds b = s.faces->bounds();
    for (int i = 0; i < 3; ++i) {
        lo[i] = b.min[i];
        hi[i] = b.max[i];
    }
    return true;
}
