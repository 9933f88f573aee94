// The interior node: construction, the point, segment and face queries,
// face collection and the cached bounds. The queries walk down the tree in a
// loop, so deep convex chains need no deep stack.
#include "space/spacepartition.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "space/spaceleaf.h"
#include "util/assertion.h"
#include "util/memoryguard.h"
#include "util/objectcounts.h"
#include "util/parallelwork.h"

namespace {

// Nodes from which their boxes are found on all cores.
constexpr std::size_t PARALLEL_BOUNDS_NODES = 4096;

LiveObjectCounter& partitionCounter()
{
    static LiveObjectCounter& counter = ObjectCounts::counter("SpacePartition");
    return counter;
}

// A leaf answers by its kind. In a consistent tree that is the kind its side
// implies; a merge without the trivial-result collapse can leave a leaf on
// the other side, and its kind is still the truth about its cell.
int leafValue(const SpaceNodePtr& n)
{
    const SpaceLeaf* l = n.leaf();
    return l != nullptr && l->isIn() ? -1 : 1;
}

int heightOf(const SpaceNodePtr& n)
{
    const SpacePartition* p = n.partition();
    return p != nullptr ? p->height() : 0;
}

std::int64_t partitionsOf(const SpaceNodePtr& n)
{
    const SpacePartition* p = n.partition();
    return p != nullptr ? p->subtreePartitions() : 0;
}

std::int64_t facelessOf(const SpaceNodePtr& n)
{
    const SpacePartition* p = n.partition();
    return p != nullptr ? p->subtreeFaceless() : 0;
}

} // namespace

SpacePartition::SpacePartition(const Partition& partition_, const SpaceNodePtr& negative_,
                               const SpaceNodePtr& positive_)
    : partition(partition_), negative(negative_), positive(positive_)
{
    MemoryGuard::check();
    ObjectCounts::created(partitionCounter());
    updateHeight();
    updateCounts();
}

SpacePartition::SpacePartition(Partition partition_, SpaceNodePtr&& negative_, SpaceNodePtr&& positive_)
    : partition(std::move(partition_)), negative(std::move(negative_)), positive(std::move(positive_))
{
    MemoryGuard::check();
    ObjectCounts::created(partitionCounter());
    updateHeight();
    updateCounts();
}

SpacePartition::SpacePartition(const SpaceSplit& split)
    : SpacePartition(split.partition, split.negative, split.positive)
{
}

SpacePartition::SpacePartition(const SpacePartition& other)
    : ISpaceNode(other), partition(other.partition), negative(other.negative),
      positive(other.positive),
      height_(other.height_), partitions_(other.partitions_), faceless_(other.faceless_)
{
    if (const Bounds* box = other.cached())
        cachedBounds_.store(new Bounds(*box), std::memory_order_relaxed);
    MemoryGuard::check();
    ObjectCounts::created(partitionCounter());
}

SpacePartition::~SpacePartition()
{
    delete cachedBounds_.load(std::memory_order_acquire);
    positive.reset();
    negative.reset();
    partition.setOpposite(FaceList());
    partition.setParallel(FaceList());
    ObjectCounts::destroyed(partitionCounter());
}

void SpacePartition::ownListsChanged(bool wasFaceless)
{
    faceless_ += (faceless() ? 1 : 0) - (wasFaceless ? 1 : 0);
}

void SpacePartition::updateHeight() { height_ = 1 + std::max(heightOf(negative), heightOf(positive)); }

void SpacePartition::updateCounts()
{
    partitions_ = 1 + partitionsOf(negative) + partitionsOf(positive);
    faceless_ = (faceless() ? 1 : 0) + facelessOf(negative) + facelessOf(positive);
}

Plane SpacePartition::plane() const { return partition.plane(); }

bool SpacePartition::faceless() const
{
    return !partition.parallel().hasFaces() && !partition.opposite().hasFaces();
}

// Where a point or segment lies in a node's plane both sides answer; the
// shallower side is asked by recursion and the walk goes on into the deeper
// one, which keeps the recursion short on chains.
int SpacePartition::locatePoint(const Vec3& p) const
{
    const SpacePartition* node = this;
    bool pending = false; // an answer from a plane the point lies in
    int pendingValue = 0;
    const auto finish = [&](int value) {
        if (pending && pendingValue != value)
            return 0;
        return value;
    };
    for (;;) {
        const math::Sign side = math::sign(node->plane().distance(p));
        if (side == math::NEGATIVE) {
            const SpacePartition* next = node->negative.partition();
            if (next == nullptr)
                return finish(leafValue(node->negative));
            node = next;
        } else if (side == math::POSITIVE) {
            const SpacePartition* next = node->positive.partition();
            if (next == nullptr)
                return finish(leafValue(node->positive));
            node = next;
        } else {
            const SpacePartition* n = node->negative.partition();
            const SpacePartition* m = node->positive.partition();
            const int nh = n != nullptr ? n->height() : 0;
            const int mh = m != nullptr ? m->height() : 0;
            // Ask the shallower side now, walk on into the deeper one.
            const SpacePartition* asked = nh <= mh ? n : m;
            const int askedDefault = leafValue(nh <= mh ? node->negative : node->positive);
            const SpacePartition* walked = nh <= mh ? m : n;
            const int walkedDefault = leafValue(nh <= mh ? node->positive : node->negative);
            const int value = asked != nullptr ? asked->locatePoint(p) : askedDefault;
            if (pending && pendingValue != value)
                return 0;
            pending = true;
            pendingValue = value;
            if (walked == nullptr)
                return finish(walkedDefault);
            node = walked;
        }
    }
}

void SpacePartition::traceSegment(const Vec3& p, const Vec3& q, bool reached[2]) const
{
    const SpacePartition* node = this;
    Vec3 from = p;
    Vec3 to = q;
    for (;;) {
        const Plane& plane = node->plane();
        const math::Sign s1 = math::sign(plane.distance(from));
        const math::Sign s2 = math::sign(plane.distance(to));
        const ISpaceNode* next = nullptr;
        if (s1 == math::ZERO && s2 == math::ZERO) {
            // Both sides; the shallower one by recursion.
            const bool negativeFirst = heightOf(node->negative) <= heightOf(node->positive);
            const ISpaceNode* asked = negativeFirst ? node->negative.get() : node->positive.get();
            asked->traceSegment(from, to, reached);
            next = negativeFirst ? node->positive.get() : node->negative.get();
        } else if ((s1 == math::NEGATIVE && s2 != math::POSITIVE) ||
                   (s1 == math::ZERO && s2 == math::NEGATIVE)) {
            next = node->negative.get();
        } else if ((s1 == math::POSITIVE && s2 != math::NEGATIVE) ||
                   (s1 == math::ZERO && s2 == math::POSITIVE)) {
            // One end in the plane and the other in front: the front side only,
            // as the mirrored case traces the back side only.
            next = node->positive.get();
        } else {
            Vec3 crossing;
            const math::Sign check = plane.intersectSegment(from, to, crossing);
            if (check == math::ZERO)
                throw std::runtime_error("check == math::ZERO");
            const Vec3 behind = s1 == math::NEGATIVE ? from : to;
            const Vec3 front = s1 == math::NEGATIVE ? to : from;
            if (heightOf(node->negative) <= heightOf(node->positive)) {
                node->negative->traceSegment(behind, crossing, reached);
                from = crossing;
                to = front;
                next = node->positive.get();
            } else {
                node->positive->traceSegment(crossing, front, reached);
                from = behind;
                to = crossing;
                next = node->negative.get();
            }
        }
        const SpacePartition* partition = next->asPartition();
        if (partition == nullptr) {
            next->traceSegment(from, to, reached);
            return;
        }
        node = partition;
    }
}

bool SpacePartition::touchesSurface(const Vec3& p, const Vec3& q) const
{
    const int c1 = locatePoint(p);
    const int c2 = locatePoint(q);
    if (c1 == 0 || c2 == 0 || c1 != c2)
        return true;
    bool reached[2] = {false, false};
    traceSegment(p, q, reached);
    return reached[0] && reached[1];
}

int SpacePartition::locateFace(const Face& f) const
{
    const ISpaceNode* node = this;
    while (const SpacePartition* p = node->asPartition()) {
        switch (f->classify(p->plane())) {
        case CLASS_POSITIVE: node = p->positive.get(); break;
        case CLASS_NEGATIVE: node = p->negative.get(); break;
        case CLASS_SPANNING: return 1;
        default: return 2;
        }
    }
    return node->locateFace(f);
}

void SpacePartition::collectFaces(FaceListImpl& out, const IPredicateT<Face>& keep) const
{
    std::vector<const SpacePartition*> stack{this};
    while (!stack.empty()) {
        const SpacePartition* p = stack.back();
        stack.pop_back();
        if (p->partition.parallel().hasFaces())
            out.appendValidIf(*p->partition.parallel(), keep);
        if (p->partition.opposite().hasFaces())
            out.appendValidIf(*p->partition.opposite(), keep);
        if (const SpacePartition* pos = p->positive.partition())
            stack.push_back(pos);
        if (const SpacePartition* neg = p->negative.partition())
            stack.push_back(neg);
    }
}

void SpacePartition::forgetBounds() { delete cachedBounds_.exchange(nullptr, std::memory_order_acq_rel); }

void SpacePartition::publish(const Bounds& box) const
{
    const Bounds* fresh = new Bounds(box);
    const Bounds* expected = nullptr;
    if (!cachedBounds_.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel,
                                               std::memory_order_acquire))
        delete fresh; // another thread was first, with the same box
}

Bounds SpacePartition::bounds() const
{
    if (const Bounds* box = cached())
        return *box;
    // Fill the caches bottom-up: the nodes still lacking one, listed in
    // pre-order, are finished in reverse so that children come first.
    std::vector<const SpacePartition*> order;
    std::vector<const SpacePartition*> stack{this};
    while (!stack.empty()) {
        const SpacePartition* p = stack.back();
        stack.pop_back();
        order.push_back(p);
        for (const SpaceNodePtr* child : {&p->negative, &p->positive}) {
            const SpacePartition* c = child->partition();
            if (c != nullptr && c->cached() == nullptr)
                stack.push_back(c);
        }
    }
    // Each node's own faces first, on all cores for a large tree (a long
    // chain visits every face here); then the sides, from the last node up.
    std::vector<Bounds> own(order.size());
    const auto ownBoxes = [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            const SpacePartition* p = order[k];
            if (p->partition.parallel())
                own[k].add(p->partition.parallel()->bounds());
            if (p->partition.opposite())
                own[k].add(p->partition.opposite()->bounds());
        }
    };
    forStretches(order.size(), PARALLEL_BOUNDS_NODES, ownBoxes);
    for (std::size_t k = order.size(); k-- > 0;) {
        const SpacePartition* p = order[k];
        if (p->cached() != nullptr)
            continue; // reached twice through a shared subtree, or filled by another thread
        Bounds box = own[k];
        for (const SpaceNodePtr* child : {&p->negative, &p->positive}) {
            if (const SpacePartition* c = child->partition())
                box.add(*c->cached());
        }
        p->publish(box);
    }
    return *cached();
}

SpaceNodePtr SpacePartition::mergeWith(const SpaceNodePtr& other, int op) const
{
    return recursemerge(other, op, SpaceNodePtr::share(this), other);
}

SpaceNodePtr SpacePartition::recursemerge(const SpaceNodePtr&, int, const SpaceNodePtr&,
                                          const SpaceNodePtr&) const
{
    FF_ASSERT(0, "SpacePartition::recursemerge no longer implemented; use SpaceTree::merge");
    return SpaceNodePtr();
}
