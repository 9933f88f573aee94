// Cutting a tree by a plane. splitTree lays a large support square into the
// cutting plane (it stands for the whole plane), and splitTreeBy pushes that
// polygon down the tree: at each node the node's faces and the polygon are
// related and cut against each other's planes, the walk goes on only into the
// children the polygon reaches, and the node is rebuilt on each side. Where
// the polygon lies in a node's plane the node's faces join the cutting
// record. Finally the support pieces are dropped again. Nodes the plane does
// not reach are shared into the result unchanged. Where the polygon crosses a
// node, its two sides are cut independently of each other, so large ones
// may be cut at once.
#include <vector>

#include "face/predicate.h"
#include "space/deepstack.h"
#include "space/mergerules.h"
#include "space/spaceleaf.h"
#include "space/spacepartition.h"
#include "space/treepartition.h"
#include "util/assertion.h"
#include "util/parallelwork.h"

namespace {

// The support cube's sides with the normals the selection uses, and as planes.
struct CubeSide {
    Vec3 normal;
    int axis;
    float sign; // the side lies at coordinate sign * halfSize
};

constexpr CubeSide SIDES[6] = {
    {{1, 0, 0}, 0, -1}, {{-1, 0, 0}, 0, 1}, {{0, -1, 0}, 1, -1},
    {{0, 1, 0}, 1, 1},  {{0, 0, -1}, 2, -1}, {{0, 0, 1}, 2, 1},
};

// The four sides around each side, in the order the corners are produced.
constexpr int RINGS[6][4] = {
    {3, 5, 2, 4}, {3, 4, 2, 5}, {5, 1, 4, 0}, {5, 0, 4, 1}, {3, 0, 2, 1}, {3, 1, 2, 0},
};

Plane sidePlane(int side, double halfSize)
{
    const CubeSide& s = SIDES[side];
    // normal . x + d = 0 at coordinate sign * halfSize along the axis
    const float offset = static_cast<float>(s.sign * halfSize);
    const float d = -(s.normal[s.axis] * offset);
    return Plane(s.normal.x, s.normal.y, s.normal.z, d);
}

FaceList withoutSupport(const FaceList& list)
{
    if (!list.hasFaces() || !list->any(faceIdIsMinusOne()))
        return list;
    FaceList kept = FaceList::make();
    kept.edit().appendValidIf(*list, faceIdIsNotMinusOne());
    return kept;
}

FaceList taggedList(const FaceList& list, int mark)
{
    if (!list.hasFaces())
        return list;
    FaceList out = FaceList::make();
    FaceListImpl& impl = out.edit();
    impl.reserve(list->size());
    for (const Face& f : *list) {
        if (f->faceid() == FACEID_SUPPORT || f->faceid() == mark) {
            impl.add(f);
        } else {
            Face copy = f;
            copy.setFaceId(mark);
            impl.add(std::move(copy));
        }
    }
    return out;
}

// Where the faces of p lie against the plane q. Only the faces' positions
// count, whichever way they face: a node may keep nothing but faces turned
// against its plane, and they lie where they lie.
PartitionSide sideOf(const Partition& p, const Plane& q)
{
    const Plane& r = p.plane();
    if (r == q)
        return PART_SAME;
    if (r == q.opposite())
        return PART_OPPOSITE;
    PartitionSide side = PART_EMPTY;
    for (const FaceList* list : {&p.parallel(), &p.opposite()}) {
        if (!list->hasFaces())
            continue;
        const PartitionSide s = classifyFaces(q, **list);
        if (s != PART_NEGATIVE && s != PART_POSITIVE)
            return PART_SPANNING; // crossing, touching, or in the plane
        if (side != PART_EMPTY && s != side)
            return PART_SPANNING;
        side = s;
    }
    return side;
}

// How the tree's node t lies against the cutting record s: t against s's
// plane first, then s against t's plane.
PartitionRelation relation(const Partition& s, const Partition& t)
{
    const PartitionSide a = sideOf(t, s.plane());
    if (a == PART_SAME)
        return REL_SAME;
    if (a == PART_OPPOSITE)
        return REL_OPPOSITE;
    if (a == PART_SPANNING || a == PART_EMPTY)
        return REL_CROSSING;
    const PartitionSide b = sideOf(s, t.plane());
    if (b != PART_NEGATIVE && b != PART_POSITIVE)
        return REL_CROSSING;
    if (a == PART_NEGATIVE)
        return b == PART_POSITIVE ? REL_NEGATIVE_POSITIVE : REL_NEGATIVE_NEGATIVE;
    return b == PART_POSITIVE ? REL_POSITIVE_POSITIVE : REL_POSITIVE_NEGATIVE;
}

// Partitions in each side of a crossed node from which the sides are cut at
// once: smaller sides cost less than handing one over.
constexpr std::int64_t SPREAD_CUT_PARTITIONS = 128;

// A side goes to the pool only when its cut fits a pool thread's stack.
bool worthCuttingAtOnce(const SpaceNodePtr& negative, const SpaceNodePtr& positive)
{
    for (const SpaceNodePtr* side : {&negative, &positive}) {
        const SpacePartition* p = side->partition();
        if (p == nullptr || p->subtreePartitions() < SPREAD_CUT_PARTITIONS ||
            2L * p->height() + 16 > SpaceStack::poolLevels())
            return false;
    }
    return true;
}

// Taken by value: a caller's temporaries move in without count changes.
SpaceNodePtr node(Partition p, SpaceNodePtr negative, SpaceNodePtr positive)
{
    return SpaceNodePtr(new SpacePartition(std::move(p), std::move(negative), std::move(positive)));
}

} // namespace

Partition withSupport(const Partition& by, double halfSize)
{
    Partition s = by;
    const Plane plane = s.plane();
    const Vec3 n = plane.normal();

    int chosen = 0;
    float best = dot(n, SIDES[0].normal);
    for (int side = 1; side < 6; ++side) {
        const float value = dot(n, SIDES[side].normal);
        if (value > best) {
            best = value;
            chosen = side;
        }
    }

    std::vector<Vertex> points;
    points.reserve(4);
    for (int i = 0; i < 4; ++i) {
        const Plane first = sidePlane(RINGS[chosen][i], halfSize);
        const Plane second = sidePlane(RINGS[chosen][(i + 3) % 4], halfSize);
        Vec3 a;
        Vec3 b;
        Vec3 corner;
        if (first.intersectPlane(second, a, b) && plane.intersectLine(a, b, corner))
            points.emplace_back(corner);
    }
    FF_ASSERT(points.size() >= 4, "unable to create support plane.");

    FaceList parallel = FaceList::make();
    FaceListImpl& list = parallel.edit();
    if (s.parallel())
        list.appendValid(*s.parallel());
    list.add(Face::make(FACEID_SUPPORT, std::move(points), plane));
    s.setParallel(std::move(parallel));
    return s;
}

Partition tagged(const Partition& p, int mark)
{
    Partition t = p;
    t.setParallel(taggedList(p.parallel(), mark));
    t.setOpposite(taggedList(p.opposite(), mark));
    return t;
}

SpaceSplit SpacePartition::splitTree(const Partition& by, double supportHalfSize, bool spread) const
{
    SpaceSplit r = splitTreeBy(withSupport(by, supportHalfSize), spread);
    r.partition.setParallel(withoutSupport(r.partition.parallel()));
    r.partition.setOpposite(withoutSupport(r.partition.opposite()));
    return r;
}

SpaceSplit SpacePartition::splitTreeBy(const Partition& s, bool spread) const
{
    const Partition& t = partition;
    SpaceSplit r;
    switch (relation(s, t)) {
    case REL_POSITIVE_NEGATIVE: {
        SpaceSplit g = negative->splitTreeBy(s, spread);
        r = {std::move(g.partition), std::move(g.negative), node(t, std::move(g.positive), positive)};
        break;
    }
    case REL_NEGATIVE_NEGATIVE: {
        SpaceSplit g = negative->splitTreeBy(s, spread);
        r = {std::move(g.partition), node(t, std::move(g.negative), positive), std::move(g.positive)};
        break;
    }
    case REL_POSITIVE_POSITIVE: {
        SpaceSplit g = positive->splitTreeBy(s, spread);
        r = {std::move(g.partition), std::move(g.negative), node(t, negative, std::move(g.positive))};
        break;
    }
    case REL_NEGATIVE_POSITIVE: {
        SpaceSplit g = positive->splitTreeBy(s, spread);
        r = {std::move(g.partition), node(t, negative, std::move(g.negative)), std::move(g.positive)};
        break;
    }
    case REL_SAME: {
        r.partition = tagged(s, FACEID_SPLITTER);
        appendFaces(r.partition, tagged(t, FACEID_SPLIT_TREE));
        r.negative = negative;
        r.positive = positive;
        break;
    }
    case REL_OPPOSITE: {
        r.partition = tagged(s, FACEID_SPLITTER);
        appendFaces(r.partition, tagged(reversed(t), FACEID_SPLIT_TREE));
        r.negative = positive;
        r.positive = negative;
        break;
    }
    default: {
        Partition sNegative, sPositive, tNegative, tPositive;
        s.splitMutual(t, sNegative, sPositive, tNegative, tPositive);
        SpaceSplit h;
        SpaceSplit l;
        if (spread && worthCuttingAtOnce(negative, positive)) {
            runBothAtOnce([&] { h = negative->splitTreeBy(sNegative, true); },
                          [&] { l = positive->splitTreeBy(sPositive, true); });
        } else {
            h = negative->splitTreeBy(sNegative, spread);
            l = positive->splitTreeBy(sPositive, spread);
        }
        r.partition = std::move(h.partition);
        appendFaces(r.partition, l.partition);
        r.negative = node(std::move(tNegative), std::move(h.negative), std::move(l.negative));
        r.positive = node(std::move(tPositive), std::move(h.positive), std::move(l.positive));
        break;
    }
    }
    applyRulesToChildren(r);
    return r;
}
