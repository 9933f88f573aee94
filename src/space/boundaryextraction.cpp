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
        const SpaceNodePtr* node;
        bool whole; // the node's subtree, else the node alone
    };
    const std::int64_t stretch = std::max<std::int64_t>(
        PARTITIONS_PER_STRETCH, root->subtreePartitions() / static_cast<std::int64_t>(STRETCHES));
    std::vector<Item> items;
    std::vector<const SpaceNodePtr*> stack{&tree};
    while (!stack.empty()) {
        const SpaceNodePtr* handle = stack.back();
        stack.pop_back();
        const SpacePartition* node = handle->partition();
        if (node == nullptr)
            continue;
        if (node->subtreePartitions() <= stretch) {
            items.push_back({handle, true});
            continue;
        }
        items.push_back({handle, false});
        stack.push_back(&node->positive);
        stack.push_back(&node->negative);
    }
    std::vector<FaceListImpl> stretches(items.size());
    forStretches(items.size(), 2, [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            FaceListImpl& into = stretches[k];
            if (items[k].whole)
                forEachPartition(*items[k].node, [&](const SpacePartition& node) { collectNode(node, into); });
            else
                collectNode(*items[k].node->partition(), into);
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
