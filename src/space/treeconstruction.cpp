// Building a tree from a closed, outward-facing face list: the strategy picks
// a face's plane, the list is split four ways by it (behind, in front, in the
// plane facing its way, in the plane facing the other way), the two coplanar
// lists stay with the new node and the behind and in-front lists are built
// into the node's subtrees, the negative side first. Also the transformation
// of a finished tree, which copies every node and list once.
#include <memory>
#include <stdexcept>
#include <vector>

#include "face/convexmeshsplit.h"
#include "face/maximalareasplit.h"
#include "space/deepstack.h"
#include "space/spaceleaf.h"
#include "space/spacepartition.h"
#include "space/spacetree.h"

namespace {

// The recursion takes ownership of its list and frees it as soon as it is
// split, so a chain of n levels does not hold n shrinking copies at once.
SpaceNodePtr constructOwned(std::unique_ptr<FaceListImpl> faces, const FaceListImpl* borrowed,
                            ISplitStrategy& strategy, int depth)
{
    const FaceListImpl& list = faces ? *faces : *borrowed;
    if (!list.anyValid())
        return outLeaf();

    FaceList parallel = FaceList::make();
    FaceList opposite = FaceList::make();
    auto behind = std::make_unique<FaceListImpl>();
    auto front = std::make_unique<FaceListImpl>();

    const Plane plane = strategy.getSplitter(list, depth);
    list.splitByPlane(plane, *behind, *front, parallel.edit(), opposite.edit());
    faces.reset();
    if (!parallel->anyValid())
        throw std::runtime_error("SpaceTree::construct() : !s->valid()");

    SpaceNodePtr negative = constructOwned(std::move(behind), nullptr, strategy, depth + 1);
    SpaceNodePtr positive = constructOwned(std::move(front), nullptr, strategy, depth + 1);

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

SpaceNodePtr construct(const FaceListImpl& faces, ISplitStrategy& strategy, int depth)
{
    return SpaceStack::call(constructionLevels(faces),
                            [&] { return constructOwned(nullptr, &faces, strategy, depth); });
}

SpaceNodePtr build(const FaceList& faces, ISplitStrategy& strategy)
{
    if (!faces || !faces->anyValid())
        return outLeaf();
    return construct(*faces, strategy, 0);
}

SpaceNodePtr buildConvex(const FaceList& faces)
{
    ConvexMeshSplit strategy;
    return build(faces, strategy);
}

SpaceNodePtr buildConvex(const FaceListImpl& faces)
{
    if (!faces.anyValid())
        return outLeaf();
    ConvexMeshSplit strategy;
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

void transform(SpaceNodePtr& t, const MatrixPair& m)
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

        Partition partition = old->partition;
        if (partition.parallel()) {
            FaceList list = FaceList::copyOf(*partition.parallel());
            list.edit().transform(m);
            partition.setParallel(std::move(list));
        }
        if (partition.opposite()) {
            FaceList list = FaceList::copyOf(*partition.opposite());
            list.edit().transform(m);
            partition.setOpposite(std::move(list));
        }
        partition.setPlane(partition.storedPlane().transformed(m));

        auto* copy = new SpacePartition(partition, old->negative, old->positive);
        *slot = SpaceNodePtr(copy);
        slots.push_back(&copy->positive);
        slots.push_back(&copy->negative);
    }
}

} // namespace SpaceTree
