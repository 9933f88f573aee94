// Rewrite rules for the children of rebuilt nodes. The fixed first check drops
// a partition whose two children are the same leaf, and turns round one with
// a leaf on the wrong side (an outside cell behind it, an inside cell in
// front), so that finished trees keep inside leaves behind their planes.
// The optional rules condense faceless nodes and fold two stacked nodes that
// lie on one plane into one. They build new nodes and never change the nodes
// they are given.
#include "space/mergerules.h"

#include <cstdio>

#include "space/spaceleaf.h"
#include "space/spacepartition.h"
#include "util/debugswitches.h"

namespace {

void trace(const char* text)
{
    if (debug::traceRules) {
        std::fputs(text, stdout);
        std::fflush(stdout);
    }
}

enum class PlaneMatch { NONE, SAME, OPPOSITE };

// How Q's plane relates to P's, P's plane first in the comparisons.
PlaneMatch matchPlanes(const SpacePartition& p, const SpacePartition& q)
{
    const Plane& pp = p.plane();
    const Plane& qp = q.plane();
    if (pp == qp)
        return PlaneMatch::SAME;
    if (pp == qp.opposite())
        return PlaneMatch::OPPOSITE;
    return PlaneMatch::NONE;
}

// Q's children as seen from P's plane: X behind it, Y in front of it.
struct Aligned {
    SpaceNodePtr x;
    SpaceNodePtr y;
};

Aligned aligned(const SpacePartition& q, PlaneMatch match)
{
    if (match == PlaneMatch::SAME)
        return {q.negative, q.positive};
    return {oppositeLeaf(q.positive), oppositeLeaf(q.negative)};
}

Partition combined(const SpacePartition& p, const SpacePartition& q, PlaneMatch match)
{
    Partition result = p.partition;
    if (match == PlaneMatch::SAME)
        appendFaces(result, q.partition);
    else
        appendFaces(result, reversed(q.partition));
    return result;
}

bool isLeaf(const SpaceNodePtr& n) { return n.leaf() != nullptr; }

} // namespace

SpaceNodePtr applyRules(const SpaceNodePtr& node, int side)
{
    if (debug::collapseTrivialChildren) {
        if (const SpacePartition* n = node.partition()) {
            const SpaceNodePtr& neg = n->negative;
            const SpaceNodePtr& pos = n->positive;
            if (sameKindLeaves(neg, pos))
                return pos;
            // A leaf on the wrong side does not make the plane pointless:
            // the other child was built for its own half of the cell and may
            // classify this half wrongly. The node is turned round instead.
            if (leafOnWrongSide(neg, pos))
                return SpaceNodePtr(
                    new SpacePartition(turnedRound(SpaceSplit{n->partition, neg, pos})));
        }
    }
    SpaceNodePtr cur = node;
    if (debug::useLeafRule)
        cur = leafRule(cur);
    if (debug::useCondenseRule)
        cur = condenseRule(cur, side);
    if (debug::useCrossRule)
        cur = crossRule(cur);
    if (debug::useResplitRule)
        cur = resplitRule(cur);
    return cur;
}

void applyRulesToChildren(SpaceSplit& s)
{
    s.negative = applyRules(s.negative, 0);
    s.positive = applyRules(s.positive, 1);
}

SpaceNodePtr leafRule(const SpaceNodePtr& node)
{
    const SpacePartition* n = node.partition();
    if (n == nullptr || !sameKindLeaves(n->negative, n->positive))
        return node;
    trace("applying leaf rule\r\n");
    return n->positive;
}

SpaceNodePtr condenseRule(const SpaceNodePtr& node, int side)
{
    const SpacePartition* n = node.partition();
    if (n == nullptr || !n->faceless())
        return node;
    const bool negLeaf = isLeaf(n->negative);
    const bool posLeaf = isLeaf(n->positive);
    if (!negLeaf && !posLeaf)
        return node;
    trace("applying condense rule\r\n");
    if (negLeaf && posLeaf)
        return leafOfType(side == 0 ? SpaceLeaf::IN : SpaceLeaf::OUT);
    if (posLeaf)
        return n->negative;
    return n->positive;
}

SpaceNodePtr crossRule(const SpaceNodePtr& node)
{
    const SpacePartition* n = node.partition();
    if (n == nullptr || !n->faceless())
        return node;
    const SpacePartition* p = n->positive.partition();
    const SpacePartition* q = n->negative.partition();
    if (p == nullptr || q == nullptr)
        return node;
    const PlaneMatch match = matchPlanes(*p, *q);
    if (match == PlaneMatch::NONE)
        return node;
    const Aligned xy = aligned(*q, match);
    const bool caseA = isLeaf(p->positive) && isLeaf(xy.x);
    const bool caseB = isLeaf(p->negative) && isLeaf(xy.y);
    if (!caseA && !caseB)
        return node;
    SpaceNodePtr result = caseA
        ? SpaceNodePtr(new SpacePartition(combined(*p, *q, match), p->negative, xy.y))
        : SpaceNodePtr(new SpacePartition(combined(*p, *q, match), xy.x, p->positive));
    trace("applying cross rule\r\n");
    return result;
}

SpaceNodePtr resplitRule(const SpaceNodePtr& node)
{
    const SpacePartition* n = node.partition();
    if (n == nullptr || n->faceless())
        return node;
    const SpacePartition* p = n->positive.partition();
    const SpacePartition* q = n->negative.partition();
    if (p == nullptr || q == nullptr)
        return node;
    const PlaneMatch match = matchPlanes(*p, *q);
    if (match == PlaneMatch::NONE)
        return node;
    const PartitionSide where = n->partition.classify(p->plane());
    if (where != PART_POSITIVE && where != PART_NEGATIVE)
        return node;
    const Aligned xy = aligned(*q, match);
    SpaceNodePtr negative;
    SpaceNodePtr positive;
    if (where == PART_POSITIVE) {
        if (!isLeaf(p->negative) && !isLeaf(xy.x))
            return node;
        if (isLeaf(p->negative)) {
            negative = xy.x;
            positive = p->positive;
        } else {
            negative = p->negative;
            positive = xy.y;
        }
    } else {
        if (!isLeaf(p->positive) && !isLeaf(xy.y))
            return node;
        if (isLeaf(p->positive)) {
            negative = p->negative;
            positive = xy.y;
        } else {
            negative = xy.x;
            positive = p->positive;
        }
    }
    SpaceNodePtr result(new SpacePartition(combined(*p, *q, match), negative, positive));
    trace("applying resplit rule\r\n");
    return result;
}
