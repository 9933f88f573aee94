#pragma once

#include <memory>
#include <vector>

#include "csg/csgobject.h"
#include "csg/treecache.h"
#include "math/vec3.h"

// A solid given by its closed surface: planar convex polygons in the
// solid's own frame, wound counter-clockwise seen from outside. The
// untransformed tree is built once and shared by every copy, so a shape
// declared once and used many times is tessellated and built once.
class PolygonSolid : public CsgObject {
public:
    using Polygon = std::vector<Vec3d>;

    // `convex` picks the cheaper construction for a convex surface. Polygons
    // with fewer than 3 distinct corners are dropped.
    PolygonSolid(std::vector<Polygon> polygons, bool convex);

    CsgObject* clone() const override { return new PolygonSolid(*this); }
    bool isSolid() const override { return true; }
    // Fewer than four polygons close no solid: such a surface is a
    // half-space's plane.
    bool mayBeUnbounded() const override { return polygons_->size() < 4; }

    const std::vector<Polygon>& polygons() const { return *polygons_; }

protected:
    SpaceNodePtr buildTree(const BuildRun& run) override;

private:
    SpaceNodePtr buildLocalTree(CsgTime* times) const;

    std::shared_ptr<const std::vector<Polygon>> polygons_;
    bool convex_;
    double scale_ = 1.0; // the working scale the tree is built at
    std::shared_ptr<TreeCache> localTree_; // shared by the copies, safe across threads
};
