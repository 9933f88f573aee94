// Boundary extraction. A tree keeps its boundary in the face lists of its
// partition nodes; the leaves hold nothing. The walk visits the partitions in
// pre-order (a node, then all of its negative subtree, then all of its positive
// one) with an explicit stack of raw node pointers: the caller's handle keeps
// the tree alive and nodes never change, so the walk needs no reference
// counting, and a degenerate tree as deep as it has faces cannot exhaust the
// call stack. Collected faces are shared handles, never copies.

#include "space/boundaryextraction.h"

#include <vector>

#include "face/predicate.h"
#include "space/spacepartition.h"
#include "util/debugswitches.h"

namespace {

void collectList(const FaceList& list, FaceListImpl& result)
{
    if (!list.hasFaces())
        return;
    if (!debug::dropContainedFaces) {
        result.appendValid(*list);
        return;
    }
    // markContained tags private copies, so the tree's own faces stay as they are.
    FaceListImpl scratch;
    scratch.assign(*list);
    scratch.markContained(-1);
    result.appendValidIf(scratch, faceIdDiffersFromMinusOne());
}

} // namespace

void forEachPartition(const SpaceNodePtr& tree, const std::function<void(const SpacePartition&)>& visit)
{
    std::vector<const ISpaceNode*> stack;
    if (tree)
        stack.push_back(tree.get());
    while (!stack.empty()) {
        const ISpaceNode* node = stack.back();
        stack.pop_back();
        const SpacePartition* partition = node->asPartition();
        if (partition == nullptr)
            continue;
        visit(*partition);
        // Positive first, so that the negative child is looked at next.
        if (partition->positive)
            stack.push_back(partition->positive.get());
        if (partition->negative)
            stack.push_back(partition->negative.get());
    }
}

FaceList collectBoundaryFaces(const SpaceNodePtr& tree)
{
    FaceList result = FaceList::make();
    FaceListImpl& faces = result.edit();
    forEachPartition(tree, [&faces](const SpacePartition& node) {
        collectList(node.partition.parallel(), faces);
        collectList(node.partition.opposite(), faces);
    });
    return result;
}
