// Whole-tree operations on finished trees: complement, consistency check and
// statistics, and the entry of the merge. All of them walk the tree with an
// explicit stack, so the height of a tree does not matter.
#include "space/spacetree.h"

#include <utility>
#include <vector>

#include "space/heldtree.h"
#include "space/spaceleaf.h"
#include "space/spacepartition.h"
#include "util/assertion.h"
#include "util/objectcounts.h"

namespace SpaceTree {

namespace {

// Calls visit on every partition of the tree, in pre-order.
template <class Visit>
void forEachPartition(const SpaceNodePtr& t, Visit&& visit)
{
    const SpacePartition* root = t.partition();
    if (root == nullptr)
        return;
    std::vector<const SpacePartition*> stack{root};
    while (!stack.empty()) {
        const SpacePartition* p = stack.back();
        stack.pop_back();
        if (!visit(*p))
            return;
        if (const SpacePartition* pos = p->positive.partition())
            stack.push_back(pos);
        if (const SpacePartition* neg = p->negative.partition())
            stack.push_back(neg);
    }
}

FaceList flippedCopy(const FaceList& list)
{
    if (!list)
        return list;
    FaceList copy = FaceList::copyOf(*list);
    copy.edit().flip();
    return copy;
}

// Nodes or subtrees from which an inversion is spread over all cores.
constexpr std::size_t PARALLEL_INVERT_NODES = 2048;
constexpr std::size_t PARALLEL_INVERT_SUBTREES = 64;

void invertCopying(SpaceNodePtr& t)
{
    std::vector<SpaceNodePtr*> slots{&t};
    while (!slots.empty()) {
        SpaceNodePtr* slot = slots.back();
        slots.pop_back();
        const SpacePartition* old = slot->partition();
        if (old == nullptr) {
            if (*slot)
                *slot = oppositeLeaf(*slot);
            continue;
        }
        Partition partition(old->partition.storedPlane().opposite(),
                            flippedCopy(old->partition.parallel()),
                            flippedCopy(old->partition.opposite()));
        // The children change places; each is then complemented in its slot.
        auto* copy = new SpacePartition(partition, old->positive, old->negative);
        *slot = SpaceNodePtr(copy);
        slots.push_back(&copy->positive);
        slots.push_back(&copy->negative);
    }
}

// The inversion of a tree whose top its holder alone sees (a tree just
// merged): nodes, lists and faces held only along the path from the root are
// turned round where they are, which spares making and freeing a copy of
// each; a node held elsewhere as well is copied with all below it. The result
// is that of the copying inversion, bit for bit.
void invertHeld(SpaceNodePtr& t)
{
    const HeldTree tree = findHeldTree(
        t,
        [](SpaceNodePtr& leaf) {
            if (leaf)
                leaf = oppositeLeaf(leaf);
        },
        [](SpacePartition& node) { std::swap(node.negative, node.positive); });
    const auto flip = [](FaceListImpl& list) { list.flipHeld(); };
    changeHeldNodes(tree.held, PARALLEL_INVERT_NODES, [&](SpacePartition& node) {
        changeListHeld(node.partition, true, flip, flippedCopy);
        changeListHeld(node.partition, false, flip, flippedCopy);
        node.partition.setPlane(node.partition.storedPlane().opposite());
    });
    forStretches(tree.shared.size(), PARALLEL_INVERT_SUBTREES, [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k)
            invertCopying(*tree.shared[k]);
    });
}

} // namespace

void invert(SpaceNodePtr& t)
{
    // A run that reports its counts of live objects makes every copy it
    // always has.
    if (ObjectCounts::counting())
        invertCopying(t);
    else
        invertHeld(t);
}

bool consistent(const SpaceNodePtr& t)
{
    bool ok = true;
    forEachPartition(t, [&](const SpacePartition& p) {
        if (isOutLeaf(p.negative) || isInLeaf(p.positive))
            ok = false;
        return ok;
    });
    return ok;
}

int countPartitions(const SpaceNodePtr& t)
{
    int n = 0;
    forEachPartition(t, [&](const SpacePartition&) {
        ++n;
        return true;
    });
    return n;
}

int countEmptyPartitions(const SpaceNodePtr& t)
{
    int n = 0;
    forEachPartition(t, [&](const SpacePartition& p) {
        if (p.faceless())
            ++n;
        return true;
    });
    return n;
}

float emptyPartitionRatio(const SpaceNodePtr& t)
{
    // Every merge of a group asks this of its result: the counts are kept by
    // the nodes, so no walk is needed.
    const SpacePartition* root = t.partition();
    if (root == nullptr)
        return 0.0f;
    return static_cast<float>(root->subtreeFaceless()) / static_cast<float>(root->subtreePartitions());
}

int height(const SpaceNodePtr& t)
{
    const SpacePartition* p = t.partition();
    return p != nullptr ? p->height() : 0;
}

SpaceNodePtr merge(const SpaceNodePtr& a, const SpaceNodePtr& b, int op, MergeLog& log)
{
    switch (op) {
    case MERGE_UNION:
    case MERGE_INTERSECTION:
    case MERGE_DIFFERENCE:
    case MERGE_EXCLUSIVE: break;
    default: FF_ASSERT(0, "SpaceTree::merge() unknown option"); break;
    }
    if (op == MERGE_EXCLUSIVE && a && b) {
        // Where one solid lies inside the other its faces must turn inside
        // out, which clipping cannot do; the two differences have the right
        // faces and meet only along surfaces their union drops.
        const auto once = [&log](const SpaceNodePtr& x, const SpaceNodePtr& y, int xop) {
            MergeRun run(x, y, xop, log);
            return mergeTopLevel(run);
        };
        const SpaceNodePtr ab = once(a, b, MERGE_DIFFERENCE);
        const SpaceNodePtr ba = once(b, a, MERGE_DIFFERENCE);
        return once(ab, ba, MERGE_UNION);
    }
    MergeRun run(a, b, op, log);
    return mergeTopLevel(run);
}

} // namespace SpaceTree
