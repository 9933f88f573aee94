// Questions about declared objects, answered by their converted solids: the
// point location of the tree for inside(), the boundary faces for extents and,
// through a trace index, for rays. A union (not a merge) keeps the surface of
// every member for rays, the parts inside other members too, as the renderer
// traces it: its members are converted one by one and their faces pooled.
#include "povray/povraysolidquery.h"

#include <cmath>
#include <limits>

#include "csg/buildrun.h"
#include "csg/csggroup.h"
#include "csg/csgscene.h"
#include "csg/csgtransform.h"
#include "space/boundaryextraction.h"

namespace {

// The members of a union, down through nested unions, each a copy wrapped
// with the transforms of the unions around it (innermost first).
void collectMembers(const CsgObject& object, const std::vector<const CsgTransform*>& outer,
                    std::vector<std::unique_ptr<CsgObject>>& members)
{
    const auto* group = dynamic_cast<const CsgGroup*>(&object);
    if (group && group->type == CsgObject::CSG_UNION) {
        std::vector<const CsgTransform*> around;
        for (const auto& t : group->transforms)
            around.push_back(t.get());
        around.insert(around.end(), outer.begin(), outer.end());
        for (const auto& child : group->objects)
            collectMembers(*child, around, members);
        return;
    }
    auto wrapped = std::make_unique<CsgGroup>(nullptr, CsgObject::CSG_UNION);
    wrapped->addObject(std::unique_ptr<CsgObject>(object.clone()));
    for (const CsgTransform* t : outer)
        wrapped->addTransform(std::make_unique<CsgTransform>(*t));
    members.push_back(std::move(wrapped));
}

FaceList boundaryOf(const CsgObject& object)
{
    // Built as a scene of its own, so that it is put at a sound size as the
    // scene's objects are (a thin rod's discs need it).
    CsgGroup scene(nullptr, CsgObject::CSG_UNION);
    scene.addObject(std::unique_ptr<CsgObject>(object.clone()));
    return collectBoundaryFaces(buildScene(scene, BuildRun()));
}

} // namespace

PovraySolidQuery::Solid& PovraySolidQuery::solid(const std::shared_ptr<const CsgObject>& object)
{
    const auto found = solids_.find(object.get());
    if (found != solids_.end())
        return found->second;
    Solid s;
    s.keep = object;
    // Built as a scene of its own, so that it is put at a sound size as the
    // scene's objects are (a thin rod's discs need it).
    CsgGroup scene(nullptr, CsgObject::CSG_UNION);
    scene.addObject(std::unique_ptr<CsgObject>(object->clone()));
    s.tree = buildScene(scene, BuildRun());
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
    Solid& s = solid(object);
    if (!s.faces)
        return hit;
    if (!s.rays)
        s.rays = std::make_shared<const PovrayTraceIndex>(surfaceForRays(*object, s));
    const PovrayTraceIndex::Hit found =
        s.rays->nearest(Vec3d(start[0], start[1], start[2]), Vec3d(dir[0], dir[1], dir[2]));
    if (!found.found)
        return hit;
    hit.found = true;
    hit.point[0] = found.point.x;
    hit.point[1] = found.point.y;
    hit.point[2] = found.point.z;
    hit.normal[0] = found.normal.x;
    hit.normal[1] = found.normal.y;
    hit.normal[2] = found.normal.z;
    return hit;
}

FaceList PovraySolidQuery::surfaceForRays(const CsgObject& object, const Solid& s)
{
    const auto* group = dynamic_cast<const CsgGroup*>(&object);
    if (!group || group->type != CsgObject::CSG_UNION)
        return s.faces;
    std::vector<std::unique_ptr<CsgObject>> members;
    collectMembers(object, {}, members);
    if (members.size() < 2)
        return s.faces;
    FaceList pooled = FaceList::make();
    for (const auto& member : members) {
        const FaceList faces = boundaryOf(*member);
        if (faces)
            pooled.edit().appendValid(*faces);
    }
    return pooled;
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
