// The two shared leaves and what a leaf answers to the node operations.
#include "space/spaceleaf.h"

#include "util/assertion.h"
#include "util/objectcounts.h"

namespace {

// Answers the node operations for a cell that is uniformly inside or outside, so results follow
// from the leaf's type and not from the point, segment or face passed in. Operations that yield a
// leaf hand out one of two immortal objects held by a single SharedLeaves. Constructors and
// destructor report to one live-object counter.
LiveObjectCounter& leafCounter()
{
    static LiveObjectCounter& counter = ObjectCounts::counter("SpaceLeaf");
    return counter;
}

// Immortal, so neither leaf is ever counted or destroyed.
SpaceNodePtr immortalLeaf(int type)
{
    SpaceLeaf* leaf = new SpaceLeaf(type);
    leaf->makeImmortal();
    return SpaceNodePtr(leaf);
}

struct SharedLeaves {
    SpaceNodePtr in = immortalLeaf(SpaceLeaf::IN);
    SpaceNodePtr out = immortalLeaf(SpaceLeaf::OUT);
};

const SharedLeaves& sharedLeaves()
{
    // Built on the first call, so initializers in other files may ask for a leaf early; never
    // deleted, so handles stay valid during static destruction.
    static const SharedLeaves* leaves = new SharedLeaves();
    return *leaves;
}

// Created at program start.
[[maybe_unused]] const SharedLeaves& startupLeaves = sharedLeaves();

} // namespace

SpaceLeaf::SpaceLeaf(int type_) : type(type_) { ObjectCounts::created(leafCounter()); }

// Even a copy of a shared leaf is mortal and starts with refcount 0.
SpaceLeaf::SpaceLeaf(const SpaceLeaf& other) : ISpaceNode(other), type(other.type)
{
    ObjectCounts::created(leafCounter());
}

SpaceLeaf::~SpaceLeaf() { ObjectCounts::destroyed(leafCounter()); }

SpaceNodePtr inLeaf() { return sharedLeaves().in; }
SpaceNodePtr outLeaf() { return sharedLeaves().out; }

SpaceNodePtr leafOfType(int type)
{
    if (type == SpaceLeaf::IN)
        return inLeaf();
    if (type == SpaceLeaf::OUT)
        return outLeaf();
    return SpaceNodePtr();
}

// A type of 5 gives the outside leaf here, but null from leafOfType.
SpaceNodePtr sameLeaf(const SpaceLeaf& l) { return l.isIn() ? inLeaf() : outLeaf(); }

SpaceNodePtr oppositeLeaf(const SpaceNodePtr& n)
{
    if (const SpaceLeaf* l = n.leaf())
        return l->isIn() ? outLeaf() : inLeaf();
    return n;
}

SpaceSplit SpaceLeaf::splitTree(const Partition& by, double, bool) const { return splitTreeBy(by); }

SpaceSplit SpaceLeaf::splitTreeBy(const Partition& by, bool) const
{
    // The leaf has no faces to add, so `by` passes through unchanged.
    return SpaceSplit{by, sameLeaf(*this), sameLeaf(*this)};
}

bool SpaceLeaf::removeFaces(FaceListImpl& faces, int kind, const CoplanarRule&) const
{
    if (faces.empty())
        return false;
    const bool removes = (kind == IN && isIn()) || (kind == OUT && isOut());
    if (removes)
        faces.clear();
    return removes;
}

void SpaceLeaf::traceSegment(const Vec3&, const Vec3&, bool reached[2]) const
{
    // Flags are only set, so callers clear both first and results accumulate across cells.
    reached[isIn() ? 0 : 1] = true;
}

int SpaceLeaf::locatePoint(const Vec3&) const { return type; }

bool SpaceLeaf::touchesSurface(const Vec3&, const Vec3&) const { return isIn(); }

SpaceNodePtr SpaceLeaf::mergeWith(const SpaceNodePtr& other, int op) const
{
    return recursemerge(other, op, SpaceNodePtr::share(this), other);
}

SpaceNodePtr SpaceLeaf::recursemerge(const SpaceNodePtr& other, int op, const SpaceNodePtr&,
                                     const SpaceNodePtr&) const
{
    FF_ASSERT(other, "other must not be null");
    // Op 0 is a union: inside absorbs `other`, outside yields it. Op 1 is the intersection, with
    // the roles swapped.
    if (op == 0)
        return isIn() ? inLeaf() : other;
    if (op == 1)
        return isIn() ? other : outLeaf();
    return SpaceNodePtr();
}

int SpaceLeaf::locateFace(const Face&) const { return isIn() ? 4 : 5; }

void SpaceLeaf::collectFaces(FaceListImpl&, const IPredicateT<Face>&) const {}

Bounds SpaceLeaf::bounds() const { return Bounds(); }
