/*
 * Turns group operations into tree merges and rebuilds trees from their boundary. A group type
 * becomes a merge code, and the code a SpaceTree option. needsRebuild only gives an answer;
 * reconstruct does not consult it, and falls back on uniformLeaf when a tree has no valid boundary
 * face.
 */
#include "csg/csgutil.h"

#include <cmath>

#include "csg/csgobject.h"
#include "math/mathutil.h"
#include "space/boundaryextraction.h"
#include "space/spaceleaf.h"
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
    // The margin grows with the ratio: at exactly 0.5 it is 1.5 times EPSILON, so a half-empty
    // tree is kept.
    return r - 0.5 > (std::fabs(r) + 1.0) * math::EPSILON;
}

SpaceNodePtr reconstruct(const SpaceNodePtr& tree)
{
    FaceList faces = collectBoundaryFaces(tree);
    // uniformLeaf dereferences its tree, so a null one must go on to the builder instead.
    if (tree && (!faces || !faces->anyValid()))
        return uniformLeaf(tree);
    return SpaceTree::buildReconstructed(faces);
}

SpaceNodePtr uniformLeaf(const SpaceNodePtr& tree)
{
    // Far out in a few unrelated directions: the first answer that is not
    // "on a plane" tells which the tree holds everywhere.
    const float far = 1e30f;
    const Vec3 directions[] = {{0.5377f, 0.8041f, 0.2539f}, {-0.3119f, 0.1733f, -0.9341f},
                               {0.7071f, -0.6124f, 0.3535f}};
    for (const Vec3& d : directions) {
        // Negative means inside and positive outside; 0 is undecided, so the next direction is
        // tried.
        const int where = tree->locatePoint(d * far);
        if (where != 0)
            return where < 0 ? inLeaf() : outLeaf();
    }
    return outLeaf();
}

} // namespace CsgUtil
