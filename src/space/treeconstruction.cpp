// Building a tree from a closed, outward-facing face list: the strategy picks
// a face's plane, the list is split four ways by it (behind, in front, in the
// plane facing its way, in the plane facing the other way), the two coplanar
// lists stay with the new node and the behind and in-front lists are built
// into the node's subtrees, the negative side first. Also the transformation
// of a finished tree, which changes in place what only its holder sees and
// copies the rest. A convex mesh split strategy gets the same tree from the
// chain build (space/convexchain) where the list proves to be a long chain; a
// strategy that answers by the list alone has large sides built at once.
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <typeinfo>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "face/convexmeshsplit.h"
#include "face/maximalareasplit.h"
#include "space/convexchain.h"
#include "space/deepstack.h"
#include "space/heldtree.h"
#include "space/spaceleaf.h"
#include "space/spacepartition.h"
#include "space/spacetree.h"
#include "util/objectcounts.h"
#include "util/parallelwork.h"

namespace {

// Trees this large are carried through a transform on all cores.
constexpr std::size_t PARALLEL_TRANSFORM_NODES = 2048;

long constructionLevels(const FaceListImpl& faces);

// Lists this long take the chain build (it gives the same tree) once they
// prove to be chains: a convex mesh split that keeps nearly all faces behind
// its plane this many levels running. A list that is not convex sends many
// faces in front within a few levels, and its chains are short: indexing
// each of them would cost more than the plain split.
constexpr std::size_t CHAIN_BUILD_FACES = 512;
constexpr int CHAIN_PROBE_LEVELS = 8;
constexpr int NO_CHAIN = -1;

// The probe's count for the side behind a level: down by one where the level
// kept 7 in 8 of the faces behind, else back to the start.
int chainCountBehind(int count, std::size_t listed, std::size_t behind)
{
    if (count == NO_CHAIN)
        return NO_CHAIN;
    if (behind < listed / 8 * 7)
        return CHAIN_PROBE_LEVELS;
    return count > 0 ? count - 1 : NO_CHAIN;
}

// Sides this large are worth a thread each; below it the cost of sharing
// out the work (and of the allocator and the shared counts under threads)
// ate the gain in the rebuild benchmark. (4096 left the rebuilds of a
// drilled block, whose splits are lopsided, mostly on one thread.)
constexpr std::size_t SIDE_FACES_FOR_THREAD = 1024;

bool buildSidesAtOnce(const FaceListImpl& behind, const FaceListImpl& front, const ISplitStrategy& strategy)
{
    return behind.size() >= SIDE_FACES_FOR_THREAD && front.size() >= SIDE_FACES_FOR_THREAD &&
           strategy.answersByListAlone() && parallelWorkAllowed();
}

// The probe's start for a strategy; only the convex mesh split has a chain
// build (which ignores depth, as this strategy does).
int chainProbe(const ISplitStrategy& strategy)
{
    return typeid(strategy) == typeid(ConvexMeshSplit) ? CHAIN_PROBE_LEVELS : NO_CHAIN;
}

// A construction may go as deep as its list has faces, but seldom does: it
// runs on stacks of this many levels and goes on on a fresh one where one is
// used up. A stack sized for the whole list would reserve gigabytes for the
// rebuild of a large union, and under a limit on address space fail.
constexpr long SEGMENT_LEVELS = 16384;

SpaceNodePtr constructOwned(std::unique_ptr<FaceListImpl> faces, const FaceListImpl* borrowed,
                            ISplitStrategy& strategy, int depth, int chain, long room);

// The construction of a side one level down, where `room` levels are left
// on this stack.
SpaceNodePtr constructBelow(std::unique_ptr<FaceListImpl> faces, ISplitStrategy& strategy, int depth,
                            int chain, long room)
{
    if (room > 1)
        return constructOwned(std::move(faces), nullptr, strategy, depth, chain, room - 1);
    return SpaceStack::callOnOwnStack(SEGMENT_LEVELS, [&] {
        return constructOwned(std::move(faces), nullptr, strategy, depth, chain, SEGMENT_LEVELS);
    });
}

// A construction of that many levels at most, begun on this stack when they
// are few, else on a stack of its own.
template <class Build>
SpaceNodePtr constructOnStack(long levels, Build&& build)
{
    if (levels <= SpaceStack::INLINE_LEVELS)
        return build(levels);
    const long room = std::min(levels, SEGMENT_LEVELS);
    return SpaceStack::callOnOwnStack(room, [&] { return build(room); });
}

// The recursion takes ownership of its list and frees it as soon as it is
// split, so a chain of n levels does not hold n shrinking copies at once.
// `chain` counts down the levels to the chain build (NO_CHAIN: never);
// `room` is how many levels this one's stack still holds.
SpaceNodePtr constructOwned(std::unique_ptr<FaceListImpl> faces, const FaceListImpl* borrowed,
                            ISplitStrategy& strategy, int depth, int chain, long room)
{
    const FaceListImpl& list = faces ? *faces : *borrowed;
    // Faces shrunk to segments bound nothing: a cell holding only such faces
    // lies wholly on its side of the plane above. Split by one of their
    // planes it would be called outside in front of a face that is not there.
    if (!list.anyUncollapsed())
        return outLeaf();
    const std::size_t listed = list.size();

    FaceList parallel = FaceList::make();
    FaceList opposite = FaceList::make();
    auto behind = std::make_unique<FaceListImpl>();
    auto front = std::make_unique<FaceListImpl>();

    const Plane plane = strategy.getSplitter(list, depth);
    if (faces)
        faces->splitByPlaneTaking(plane, *behind, *front, parallel.edit(), opposite.edit());
    else
        list.splitByPlane(plane, *behind, *front, parallel.edit(), opposite.edit());
    faces.reset();
    if (!parallel->anyValid())
        throw std::runtime_error("SpaceTree::construct() : !s->valid()");

    SpaceNodePtr negative;
    SpaceNodePtr positive;
    if (buildSidesAtOnce(*behind, *front, strategy)) {
        // A side runs on this thread, whose stack has the room left here, or
        // on a pool thread from the bottom of its stack (a thread of the pool
        // that waits here takes on only work from within this node).
        const long sideRoom = std::min(room, SpaceStack::poolLevels());
        const auto side = [&](std::unique_ptr<FaceListImpl>& list) {
            return constructBelow(std::move(list), strategy, depth + 1, NO_CHAIN, sideRoom);
        };
        runBothAtOnce([&] { negative = side(behind); }, [&] { positive = side(front); });
    } else {
        const int chainBehind = chainCountBehind(chain, listed, behind->size());
        if (chainBehind == 0 && behind->size() >= CHAIN_BUILD_FACES && SpaceTree::chainIndexable(*behind))
            negative = SpaceTree::constructConvexTaking(std::move(behind), static_cast<ConvexMeshSplit&>(strategy));
        else
            negative = constructBelow(std::move(behind), strategy, depth + 1, chainBehind, room);
        positive = constructBelow(std::move(front), strategy, depth + 1,
                                  chain == NO_CHAIN ? NO_CHAIN : CHAIN_PROBE_LEVELS, room);
    }

    Partition partition(Plane(), std::move(parallel), std::move(opposite));
    partition.plane(); // the stored plane becomes the first parallel face's
    if (negative.leaf() != nullptr)
        negative = inLeaf();
    if (positive.leaf() != nullptr)
        positive = outLeaf();
    return SpaceNodePtr(new SpacePartition(partition, std::move(negative), std::move(positive)));
}

// A chain is at most as deep as the list has faces (every level takes the
// faces of at least one plane).
long constructionLevels(const FaceListImpl& faces) { return static_cast<long>(faces.size()) + 2; }

} // namespace

namespace SpaceTree {

SpaceNodePtr constructByScan(const FaceListImpl& faces, ISplitStrategy& strategy, int depth)
{
    return constructOnStack(constructionLevels(faces), [&](long room) {
        return constructOwned(nullptr, &faces, strategy, depth, NO_CHAIN, room);
    });
}

SpaceNodePtr construct(const FaceListImpl& faces, ISplitStrategy& strategy, int depth)
{
    return constructOnStack(constructionLevels(faces), [&](long room) {
        return constructOwned(nullptr, &faces, strategy, depth, chainProbe(strategy), room);
    });
}

SpaceNodePtr constructTaking(std::unique_ptr<FaceListImpl> faces, ISplitStrategy& strategy, int depth)
{
    const long levels = constructionLevels(*faces);
    return constructOnStack(levels, [&](long room) {
        return constructOwned(std::move(faces), nullptr, strategy, depth, chainProbe(strategy), room);
    });
}

SpaceNodePtr build(const FaceList& faces, ISplitStrategy& strategy)
{
    if (!faces || !faces->anyValid())
        return outLeaf();
    return construct(*faces, strategy, 0);
}

SpaceNodePtr buildConvex(const FaceList& faces)
{
    if (!faces)
        return outLeaf();
    return buildConvex(*faces);
}

SpaceNodePtr buildConvex(const FaceListImpl& faces)
{
    if (!faces.anyValid())
        return outLeaf();
    ConvexMeshSplit strategy;
    // A convex solid's faces make a chain from the first level on, so a long
    // list goes to the chain build at once instead of after the probe's
    // levels (the tree is the same; the counts of objects made are not).
    if (faces.size() >= CHAIN_BUILD_FACES && !ObjectCounts::counting() && chainIndexable(faces))
        return constructConvex(faces, strategy);
    return construct(faces, strategy, 0);
}

SpaceNodePtr buildReconstructed(const FaceList& faces)
{
    if (faces && faces->equalAreas()) {
        ConvexMeshSplit strategy;
        return build(faces, strategy);
    }
    MaximalAreaSplit strategy;
    return build(faces, strategy);
}

namespace {

// A list carried through the transform, as a copy.
FaceList transformedCopy(const FaceList& list, const MatrixPair& m)
{
    FaceList copy = FaceList::copyOf(*list);
    copy.edit().transform(m);
    return copy;
}

// A node's plane and faces carried through the transform, as copies.
Partition transformedPartition(const Partition& old, const MatrixPair& m)
{
    Partition partition = old;
    if (partition.parallel())
        partition.setParallel(transformedCopy(partition.parallel(), m));
    if (partition.opposite())
        partition.setOpposite(transformedCopy(partition.opposite(), m));
    partition.setPlane(partition.storedPlane().transformed(m));
    return partition;
}

void transformOneByOne(SpaceNodePtr& t, const MatrixPair& m)
{
    // Pre-order over the handles to be replaced; each slot lives in a node
    // made here, so it stays put while the walk goes on.
    std::vector<SpaceNodePtr*> slots{&t};
    while (!slots.empty()) {
        SpaceNodePtr* slot = slots.back();
        slots.pop_back();
        const SpacePartition* old = slot->partition();
        if (old == nullptr)
            continue; // leaves are the same under every transform

        auto* copy = new SpacePartition(transformedPartition(old->partition, m), old->negative, old->positive);
        *slot = SpaceNodePtr(copy);
        slots.push_back(&copy->positive);
        slots.push_back(&copy->negative);
    }
}

void transformCopying(SpaceNodePtr& t, const MatrixPair& m)
{
    // One thread goes node by node, so that counts of live objects come out
    // as they always have.
    if (!parallelWorkAllowed() || t.partition() == nullptr ||
        t.partition()->subtreePartitions() < static_cast<std::int64_t>(PARALLEL_TRANSFORM_NODES)) {
        transformOneByOne(t, m);
        return;
    }
    // The partitions, each listed before its sides, with where its sides are
    // in the list (-1 for a leaf, which is the same under every transform).
    struct Entry {
        const SpacePartition* node;
        std::int64_t negative = -1;
        std::int64_t positive = -1;
    };
    std::vector<Entry> nodes;
    nodes.push_back({t.partition()});
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        const SpacePartition* n = nodes[k].node;
        if (const SpacePartition* side = n->negative.partition()) {
            nodes[k].negative = static_cast<std::int64_t>(nodes.size());
            nodes.push_back({side});
        }
        if (const SpacePartition* side = n->positive.partition()) {
            nodes[k].positive = static_cast<std::int64_t>(nodes.size());
            nodes.push_back({side});
        }
    }

    // Each node's faces and plane carried over on its own, on all cores.
    std::vector<Partition> moved(nodes.size());
    const auto carry = [&](std::size_t k) { moved[k] = transformedPartition(nodes[k].node->partition, m); };
    tbb::this_task_arena::isolate([&] {
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, nodes.size(), 256), [&](const auto& range) {
            for (std::size_t k = range.begin(); k != range.end(); ++k)
                carry(k);
        });
    });
    throwIfCancelled();

    // Sides come after their node in the list: linked from the last up.
    std::vector<SpaceNodePtr> made(nodes.size());
    for (std::size_t k = nodes.size(); k-- > 0;) {
        const Entry& e = nodes[k];
        SpaceNodePtr negative =
            e.negative < 0 ? e.node->negative : std::move(made[static_cast<std::size_t>(e.negative)]);
        SpaceNodePtr positive =
            e.positive < 0 ? e.node->positive : std::move(made[static_cast<std::size_t>(e.positive)]);
        made[k] =
            SpaceNodePtr(new SpacePartition(std::move(moved[k]), std::move(negative), std::move(positive)));
    }
    t = std::move(made[0]);
}

// The transform of a tree whose top its holder alone sees (a tree just built
// or merged): nodes, lists and faces held only along the path from the root
// are changed where they are, which spares making and freeing a copy of each.
// A node held elsewhere as well is copied with all below it. The values are
// those of the copying transform, bit for bit.
void transformHeld(SpaceNodePtr& t, const MatrixPair& m)
{
    // Leaves are the same under every transform.
    const HeldTree tree = findHeldTree(
        t, [](SpaceNodePtr&) {}, [](SpacePartition&) {});
    const auto carry = [&](FaceListImpl& list) { list.transformHeld(m); };
    const auto copy = [&](const FaceList& list) { return transformedCopy(list, m); };
    changeHeldNodes(tree.held, PARALLEL_TRANSFORM_NODES, [&](SpacePartition& node) {
        changeListHeld(node.partition, true, carry, copy);
        changeListHeld(node.partition, false, carry, copy);
        node.partition.setPlane(node.partition.storedPlane().transformed(m));
    });
    for (SpaceNodePtr* slot : tree.shared)
        transformCopying(*slot, m);
}

} // namespace

void transform(SpaceNodePtr& t, const MatrixPair& m)
{
    // A run that reports its counts of live objects makes every copy it
    // always has.
    if (ObjectCounts::counting())
        transformCopying(t, m);
    else
        transformHeld(t, m);
}

} // namespace SpaceTree
