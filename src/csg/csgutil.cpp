#include "csg/csgutil.h"

#include <cmath>

#include "csg/csgobject.h"
#include "math/mathutil.h"
#include "space/boundaryextraction.h"
#include "space/spacetree.h"
#include "util/assertion.h"

namespace CsgUtil {

SpaceNodePtr merge(int32_t code, const SpaceNodePtr& a, const SpaceNodePtr& b, MergeLog& log)
{
    int option = SpaceTree::MERGE_UNION;
    switch (code) {
    case 1: option = SpaceTree::MERGE_UNION; break;
    case 2: option = SpaceTree::MERGE_INTERSECTION; break;
    case 3: option = SpaceTree::MERGE_DIFFERENCE; break;
    default: FF_ASSERT(0, "CsgUtil::merge() : unsupported operation"); break;
    }
    return SpaceTree::merge(a, b, option, log);
}

SpaceNodePtr mergeByType(int32_t type, const SpaceNodePtr& a, const SpaceNodePtr& b, MergeLog& log)
{
    int32_t code = 1;
    switch (type) {
    case CSG_INTERSECTION: code = 2; break;
    case CSG_DIFFERENCE: code = 3; break;
    case CSG_SYMMETRIC_DIFFERENCE: code = 4; break;
    default: code = 1; break;
    }
    return merge(code, a, b, log);
}

bool needsRebuild(const SpaceNodePtr& tree)
{
    if (!tree)
        return false;
    const double r = SpaceTree::emptyPartitionRatio(tree);
    return r - 0.5 > (std::fabs(r) + 1.0) * math::EPSILON;
}

SpaceNodePtr reconstruct(const SpaceNodePtr& tree)
{
    FaceList faces = collectBoundaryFaces(tree);
    return SpaceTree::buildReconstructed(faces);
}

} // namespace CsgUtil
