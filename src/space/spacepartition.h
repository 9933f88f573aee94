#pragma once

// The interior node of a space tree: a plane with the faces lying in it, and
// the subtrees behind (negative) and in front of (positive) it.

#include <atomic>
#include <cstdint>

#include "face/partition.h"
#include "space/spacenode.h"
#include "space/spacesplit.h"

class SpacePartition final : public ISpaceNode {
public:
    // Copies the plane, shares the two lists and the two subtrees.
    SpacePartition(const Partition& partition, const SpaceNodePtr& negative,
                   const SpaceNodePtr& positive);
    SpacePartition(Partition partition, SpaceNodePtr&& negative, SpaceNodePtr&& positive);
    explicit SpacePartition(const SpaceSplit& split);
    // Shares lists and subtrees; copies the cached box if there is one.
    SpacePartition(const SpacePartition& other);
    ~SpacePartition() override;

    const SpaceLeaf* asLeaf() const override { return nullptr; }
    SpaceLeaf* asLeaf() override { return nullptr; }
    SpaceSplit splitTree(const Partition& by, double supportHalfSize = SUPPORT_BOX_HALF_SIZE,
                         bool spread = false) const override;
    const SpacePartition* asPartition() const override { return this; }
    SpacePartition* asPartition() override { return this; }
    using ISpaceNode::removeFaces;
    bool removeFaces(FaceListImpl& faces, int kind, const CoplanarRule& rule) const override;
    void traceSegment(const Vec3& p, const Vec3& q, bool reached[2]) const override;
    int locatePoint(const Vec3& p) const override;
    bool touchesSurface(const Vec3& p, const Vec3& q) const override;
    SpaceSplit splitTreeBy(const Partition& by, bool spread = false) const override;
    SpaceNodePtr mergeWith(const SpaceNodePtr& other, int op) const override;
    SpaceNodePtr recursemerge(const SpaceNodePtr& other, int op, const SpaceNodePtr& a,
                              const SpaceNodePtr& b) const override;
    int locateFace(const Face& f) const override;
    void writeXml(std::ostream& out, int indent, bool recursive) const override;
    void collectFaces(FaceListImpl& out, const IPredicateT<Face>& keep) const override;
    Bounds bounds() const override;

    // The node's plane as its Partition derives it.
    Plane plane() const;

    // True when neither list holds a face.
    bool faceless() const;

    // Levels below this node (1 for a node whose children are leaves); fixed
    // at construction, it sizes the stack of the deep recursions.
    int height() const { return height_; }

    // Partitions in the subtree, this one included, and those of them that
    // are faceless, each counted as often as the subtree reaches it; fixed
    // at construction, so that a merge's result is judged for a rebuild
    // without a walk over the parts it shares with its inputs.
    std::int64_t subtreePartitions() const { return partitions_; }
    std::int64_t subtreeFaceless() const { return faceless_; }

    // Drops the cached box, for a node changed where it is (only its one
    // holder may do that).
    void forgetBounds();
    // For a node whose own lists were changed where they are: its share of
    // the faceless count follows them. The counts of its sides stay as they
    // were, as in a copy made over the same sides.
    void ownListsChanged(bool wasFaceless);

    Partition partition;
    SpaceNodePtr negative;
    SpaceNodePtr positive;

private:
    void updateHeight();
    void updateCounts();

    // The box of the subtree, filled on first use. Several threads may ask at
    // once: each computes the same box, the first to publish it wins.
    const Bounds* cached() const { return cachedBounds_.load(std::memory_order_acquire); }
    void publish(const Bounds& box) const;

    mutable std::atomic<const Bounds*> cachedBounds_{nullptr};
    int height_ = 1;
    std::int64_t partitions_ = 1;
    std::int64_t faceless_ = 0;
};
