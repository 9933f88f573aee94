#pragma once

#include <map>
#include <memory>

#include "csg/csgobject.h"
#include "face/facelist.h"
#include "povray/povraytraceindex.h"
#include "space/spacenode.h"

// What a scene may ask about a declared object while it is read: whether a
// point lies inside (inside), where a ray first meets it (trace), and its
// bounding box (min_extent, max_extent). Each object is converted once, the
// first time it is asked about, and the answers come from that solid.
class PovraySolidQuery {
public:
    struct Hit {
        bool found = false;
        double point[3] = {0, 0, 0};
        double normal[3] = {0, 0, 0};
    };

    bool inside(const std::shared_ptr<const CsgObject>& object, const double p[3]);
    // The nearest point of the surface along start + t dir for t > 0; a
    // union's members are met where they lie inside one another too.
    Hit trace(const std::shared_ptr<const CsgObject>& object, const double start[3], const double dir[3]);
    // False for an object without a solid.
    bool bounds(const std::shared_ptr<const CsgObject>& object, double lo[3], double hi[3]);

private:
    struct Solid {
        std::shared_ptr<const CsgObject> keep; // the key stays valid while cached
        SpaceNodePtr tree;
        FaceList faces;
        std::shared_ptr<const PovrayTraceIndex> rays; // built at the first trace
    };
    Solid& solid(const std::shared_ptr<const CsgObject>& object);
    // The faces rays meet: the boundary of the solid, or the pooled
    // boundaries of a union's members.
    static FaceList surfaceForRays(const CsgObject& object, const Solid& s);

    std::map<const CsgObject*, Solid> solids_;
};
