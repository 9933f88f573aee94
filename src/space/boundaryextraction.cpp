// Boundary extraction. A tree keeps its boundary in the face lists of its
// partition nodes; the leaves hold nothing. The walk visits the partitions in
// pre-order (a node, then all of its negative subtree, then all of its positive
// one) with an explicit stack of raw node pointers: the caller's handle keeps
// the tree alive and nodes never change, so the walk needs no reference
// counting, and a degenerate tree as deep as it has faces cannot exhaust the
// call stack. Collected faces are shared handles, never copies. A large tree
// (a merge's result before its rebuild has hundreds of thousands of nodes)
// is cut into subtrees that are walked on all cores and their lists joined
// in the walk's order: every node and face read is a wait on memory.

#include "space/boundaryextraction.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "face/predicate.h"
#include "space/spacepartition.h"
#include "util/debugswitches.h"
#include "util/parallelwork.h"

namespace {

// Trees with this many partitions have their faces gathered on all cores.
constexpr std::size_t PARALLEL_COLLECT_PARTITIONS = 1024;
constexpr std::int64_t PARTITIONS_PER_STRETCH = 256;
constexpr std::size_t STRETCHES = 256;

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

// The pre-order walk from node: visit(partition) is called for each
// partition reached and tells whether to go on below it.
template <class Visit>
void walkPartitions(const ISpaceNode* node, Visit&& visit)
{
    std::vector<const ISpaceNode*> stack;
    if (node != nullptr)
        stack.push_back(node);
    while (!stack.empty()) {
        const SpacePartition* partition = stack.back()->asPartition();
        stack.pop_back();
        if (partition == nullptr || !visit(*partition))
            continue;
        // Positive first, so that the negative child is looked at next.
        if (partition->positive)
            stack.push_back(partition->positive.get());
        if (partition->negative)
            stack.push_back(partition->negative.get());
    }
}

} // namespace

void forEachPartition(const SpaceNodePtr& tree, const std::function<void(const SpacePartition&)>& visit)
{
    walkPartitions(tree.get(), [&](const SpacePartition& partition) {
        visit(partition);
        return true;
    });
}

FaceList collectBoundaryFaces(const SpaceNodePtr& tree)
{
    FaceList result = FaceList::make();
    FaceListImpl& faces = result.edit();
    const auto collectNode = [](const SpacePartition& node, FaceListImpl& into) {
        collectList(node.partition.parallel(), into);
        collectList(node.partition.opposite(), into);
    };
    const SpacePartition* root = tree ? tree.partition() : nullptr;
    if (root == nullptr || root->subtreePartitions() < static_cast<std::int64_t>(PARALLEL_COLLECT_PARTITIONS) ||
        !parallelWorkAllowed()) {
        forEachPartition(tree, [&](const SpacePartition& node) { collectNode(node, faces); });
        return result;
    }
    // The walk stops at subtrees small enough to be a stretch of their own,
    // which keep their place in the order and are walked on all cores.
    struct Item {
        const SpacePartition* node;
        bool whole; // the node's subtree, else the node alone
    };
    const std::int64_t stretch = std::max<std::int64_t>(
        PARTITIONS_PER_STRETCH, root->subtreePartitions() / static_cast<std::int64_t>(STRETCHES));
    std::vector<Item> items;
    walkPartitions(root, [&](const SpacePartition& node) {
        const bool whole = node.subtreePartitions() <= stretch;
        items.push_back({&node, whole});
        return !whole;
    });
    std::vector<FaceListImpl> stretches(items.size());
    forStretches(items.size(), 2, [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            FaceListImpl& into = stretches[k];
            if (!items[k].whole) {
                collectNode(*items[k].node, into);
                continue;
            }
            walkPartitions(items[k].node, [&](const SpacePartition& node) {
                collectNode(node, into);
                return true;
            });
        }
    });
    std::size_t total = 0;
    for (const FaceListImpl& part : stretches)
        total += part.size();
    faces.reserve(total);
    for (FaceListImpl& part : stretches)
        faces.takeAll(part);
    return result;
}
