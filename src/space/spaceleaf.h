#pragma once

// The leaves of every space tree. Exactly two exist for the whole run, one
// inside and one outside; every tree operation hands out these two.

#include "space/spacenode.h"
#include "space/spacesplit.h"

class SpaceLeaf final : public ISpaceNode {
public:
    static constexpr int IN = -1;
    static constexpr int OUT = 1;

    explicit SpaceLeaf(int type);
    SpaceLeaf(const SpaceLeaf& other);
    ~SpaceLeaf() override;

    // Any type other than IN counts as outside.
    bool isIn() const { return type == IN; }
    bool isOut() const { return type != IN; }

    const SpaceLeaf* asLeaf() const override { return this; }
    SpaceLeaf* asLeaf() override { return this; }
    SpaceSplit splitTree(const Partition& by, double supportHalfSize = SUPPORT_BOX_HALF_SIZE,
                         bool spread = false) const override;
    const SpacePartition* asPartition() const override { return nullptr; }
    SpacePartition* asPartition() override { return nullptr; }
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

    // -1 IN, +1 OUT.
    int type;
};

// Handles to the two shared leaves.
SpaceNodePtr inLeaf();
SpaceNodePtr outLeaf();

// inLeaf for -1, outLeaf for +1, null for anything else.
SpaceNodePtr leafOfType(int type);

// The shared leaf of the same kind as l.
SpaceNodePtr sameLeaf(const SpaceLeaf& l);

// For a leaf, the shared leaf of the other kind; any other node unchanged.
SpaceNodePtr oppositeLeaf(const SpaceNodePtr& n);

// True when n is a leaf of kind IN (resp. OUT); false for partitions and null.
inline bool isInLeaf(const SpaceNodePtr& n)
{
    const SpaceLeaf* l = n.leaf();
    return l != nullptr && l->isIn();
}
inline bool isOutLeaf(const SpaceNodePtr& n)
{
    const SpaceLeaf* l = n.leaf();
    return l != nullptr && l->isOut();
}
// Both leaves, and of the same kind.
inline bool sameKindLeaves(const SpaceNodePtr& a, const SpaceNodePtr& b)
{
    const SpaceLeaf* la = a.leaf();
    const SpaceLeaf* lb = b.leaf();
    return la != nullptr && lb != nullptr && la->isIn() == lb->isIn();
}
