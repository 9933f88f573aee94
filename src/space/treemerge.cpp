// The merge of two trees by a CSG operation. The second tree is cut by the
// root plane of the first, the two negative sides and the two positive sides
// are merged recursively, and where a side of either tree is a leaf the
// operation's table gives the result directly (the other subtree, shared, its
// complement, or a leaf). The node is then rebuilt on the first tree's plane
// with the two results as children. The faces lying on that plane (the first
// tree's, plus the second tree's faces in the same plane) are clipped against
// both complete input trees, so that only the faces on the boundary of the
// result survive (in a difference b's survivors turn round, since they bound
// the result from b's outside). A node whose two results are the same leaf
// collapses into it; one with a leaf on the wrong side is turned round.
// The two sides of a step touch no common node of the result, so where both
// are large they are merged at once on two threads; the result is the same.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <tbb/task_group.h>
#include <tbb/task_arena.h>

#include "face/predicate.h"
#include "space/deepstack.h"
#include "space/mergediagnostics.h"
#include "space/mergerules.h"
#include "space/spaceleaf.h"
#include "space/spacepartition.h"
#include "space/spacetree.h"
#include "space/treepartition.h"
#include "util/debugswitches.h"
#include "util/parallelwork.h"

namespace SpaceTree {

namespace {

bool validOp(int op) { return op >= MERGE_UNION && op <= MERGE_EXCLUSIVE; }

SpaceNodePtr complement(const SpaceNodePtr& t)
{
    SpaceNodePtr c = t;
    invert(c);
    return c;
}

// The operation's table for a step where a (left) or b (right) is a leaf.
SpaceNodePtr leafResult(const SpaceNodePtr& a, const SpaceNodePtr& b, MergeRun& run, bool aIsLeaf)
{
    run.addStep();
    const int op = run.op();
    if (!validOp(op))
        throw std::runtime_error("what??");
    if (aIsLeaf) {
        const bool in = a.leaf()->isIn();
        switch (op) {
        case MERGE_UNION: return in ? inLeaf() : b;
        case MERGE_INTERSECTION: return in ? b : outLeaf();
        case MERGE_DIFFERENCE: return in ? complement(b) : outLeaf();
        default: return in ? complement(b) : b;
        }
    }
    const bool in = b.leaf()->isIn();
    switch (op) {
    case MERGE_UNION: return in ? inLeaf() : a;
    case MERGE_INTERSECTION: return in ? a : outLeaf();
    case MERGE_DIFFERENCE: return in ? outLeaf() : a;
    default: return in ? complement(a) : a;
    }
}

bool allTaggedZero(const FaceListImpl& faces)
{
    const EqualPredicateT<int> zero(0);
    const FaceRefIdPredicate isZero(zero);
    return faces.all(isZero);
}

bool facesOtherWay(const Face& f, const Plane& plane)
{
    return dot(f->plane().normal(), plane.normal()) < 0.0f;
}

// Moves the faces that a difference turned round into the list of their
// new facing.
void sortByFacing(FaceList& parallel, FaceList& opposite, const Plane& plane)
{
    const auto misplaced = [&](const FaceList& list, bool otherWay) {
        if (!list.hasFaces())
            return false;
        for (const Face& f : *list)
            if (facesOtherWay(f, plane) != otherWay)
                return true;
        return false;
    };
    if (!misplaced(parallel, false) && !misplaced(opposite, true))
        return;
    FaceList same = FaceList::make();
    FaceList other = FaceList::make();
    for (const FaceList* list : {&parallel, &opposite}) {
        if (!list->hasFaces())
            continue;
        for (const Face& f : **list)
            (facesOtherWay(f, plane) ? other : same).edit().add(f);
    }
    parallel = std::move(same);
    opposite = std::move(other);
}

// The rebuilt node's partition with the faces of its plane clipped; false
// when both lists stay as they are. The kept lists carry no marks of the
// cut, so that a later merge of this tree tells its faces from the other
// tree's.
bool clippedPartition(const Partition& partition, MergeRun& run, int p, Partition& out)
{
    const int op = run.op();
    const int kind = (op == MERGE_UNION || op == MERGE_DIFFERENCE) ? -1 : 1;
    const bool mirror = op == MERGE_DIFFERENCE || op == MERGE_EXCLUSIVE;
    const auto clip = [&](const FaceList& list, FaceList& copy) {
        if (!list.hasFaces())
            return false;
        copy = FaceList::copyOf(*list);
        FaceListImpl& faces = copy.edit();
        const bool marked = !allTaggedZero(faces);
        const bool removed = filterPlaneFaces(faces, run.topA(), run.topB(), kind, mirror);
        if (marked && !allTaggedZero(faces))
            faces.setFaceIds(0);
        return removed || marked;
    };
    FaceList parallel;
    FaceList opposite;
    const bool keepParallel = clip(partition.parallel(), parallel);
    const bool keepOpposite = clip(partition.opposite(), opposite);
    if (!keepParallel && !keepOpposite)
        return false;

    // The stored plane matters: the clipped lists may now be empty.
    const Plane plane = partition.plane();
    if (debug::writeMergeLogs)
        MergeDiagnostics::logChop(run, partition, false, p);
    if (!keepParallel)
        parallel = partition.parallel();
    if (!keepOpposite)
        opposite = partition.opposite();
    if (op == MERGE_DIFFERENCE)
        sortByFacing(parallel, opposite, plane);
    out = Partition(plane, parallel, opposite);
    if (debug::writeMergeLogs)
        MergeDiagnostics::logChop(run, out, true, p);
    return true;
}

std::size_t facesOf(const Partition& partition)
{
    std::size_t n = 0;
    for (const FaceList* list : {&partition.parallel(), &partition.opposite()})
        if (list->hasFaces())
            n += (*list)->size();
    return n;
}

// Enough levels for a merge of trees of these heights: the recursion follows
// a, and at each level may cut, complement or clip against either tree.
long mergeLevels(const SpaceNodePtr& a, const SpaceNodePtr& b)
{
    return 2L * (static_cast<long>(height(a)) + height(b)) + 16;
}

// Partitions on both trees' sides of a step below which the side is merged
// on the thread that reached it: smaller sides cost less than handing over.
constexpr std::int64_t SHARED_SIDE_PARTITIONS = 24;

std::int64_t partitionsIn(const SpaceNodePtr& n)
{
    const SpacePartition* p = n.partition();
    return p != nullptr ? p->subtreePartitions() : 0;
}

// A side goes to the pool only when it is large and fits a pool thread's
// stack: a side deeper than that stays on this thread, whose stack was sized
// for it, rather than have a stack of its own made beside the others (under
// a limit on address space, several at once would not fit).
bool worthSharing(const SpaceNodePtr& a, const SpaceNodePtr& b, long poolLevels)
{
    return a.partition() != nullptr && b.partition() != nullptr &&
           partitionsIn(a) + partitionsIn(b) >= SHARED_SIDE_PARTITIONS && mergeLevels(a, b) <= poolLevels;
}

// Plane faces from which on a rebuilt node's clipping runs beside the
// merge of its sides (it needs only the split and the input trees). Its
// result is dropped when the node collapses, so it pays only where the
// clipping is long: many faces, each walked down both input trees.
constexpr std::size_t CLIPPED_AHEAD_FACES = 16;

// Both sides of a step at once, when both are worth sharing. A thread of the
// pool that waits here takes on only these two sides, so its stack holds at
// most one path down from here.
bool mergedSidesAtOnce(const SpacePartition& pa, const SpaceSplit& sp, MergeRun& run, SpaceNodePtr& srn,
                       SpaceNodePtr& srp)
{
    const long poolLevels = SpaceStack::poolLevels();
    if (!run.parallel() || !worthSharing(pa.negative, sp.negative, poolLevels) ||
        !worthSharing(pa.positive, sp.positive, poolLevels))
        return false;
    runBothAtOnce([&] { srn = mergeNodes(pa.negative, sp.negative, run); },
                  [&] { srp = mergeNodes(pa.positive, sp.positive, run); });
    return true;
}

} // namespace

double supportHalfSize(const SpaceNodePtr& a, const SpaceNodePtr& b)
{
    double reach = 0.0;
    for (const SpaceNodePtr* t : {&a, &b}) {
        if (!*t || t->leaf() != nullptr)
            continue;
        const Bounds box = (*t)->bounds();
        if (box.isEmpty())
            continue;
        for (int axis = 0; axis < 3; ++axis)
            reach = std::max({reach, std::fabs(double(box.min[axis])), std::fabs(double(box.max[axis]))});
    }
    if (reach <= SUPPORT_BOX_HALF_SIZE)
        return SUPPORT_BOX_HALF_SIZE;
    return 2.0 * reach;
}

SpaceNodePtr mergeTopLevel(MergeRun& run)
{
    const SpaceNodePtr& a = run.topA();
    const SpaceNodePtr& b = run.topB();
    if (debug::writeMergeLogs)
        MergeDiagnostics::logInputs(run, a, b);
    if (debug::noteLeafInputs)
        MergeDiagnostics::noteLeafInputs(a, b);
    run.allowParallel();
    SpaceNodePtr r = SpaceStack::call(mergeLevels(a, b), [&] { return mergeNodes(a, b, run); });
    if (debug::checkMergeSteps || debug::checkMergeResults)
        MergeDiagnostics::checkResult(run, r);
    if (debug::writeMergeLogs && r)
        MergeDiagnostics::logOutput(run, r);
    run.log().mergeDone();
    return r;
}

SpaceNodePtr mergeNodes(const SpaceNodePtr& a, const SpaceNodePtr& b, MergeRun& run)
{
    if (!a || !b)
        throw std::runtime_error("neither tree can be null");
    if (a.leaf() != nullptr)
        return leafResult(a, b, run, true);
    if (b.leaf() != nullptr)
        return leafResult(a, b, run, false);

    const SpacePartition& pa = *a.partition();
    SpaceSplit sp = b->splitTree(pa.partition, run.supportHalfSize(), run.parallel());
    const int p = run.log().nextSplit();
    if (debug::writeMergeLogs)
        MergeDiagnostics::logSplit(run, sp, p);

    SpaceNodePtr srn;
    SpaceNodePtr srp;
    const auto mergeSides = [&] {
        if (!mergedSidesAtOnce(pa, sp, run, srn, srp)) {
            srn = mergeNodes(pa.negative, sp.negative, run);
            srp = mergeNodes(pa.positive, sp.positive, run);
        }
    };
    // The sides' merge stays on this thread, whose stack was sized for it;
    // the clipping walks the trees in a loop and runs anywhere.
    Partition clippedAhead;
    bool clipped = false;
    const bool clipAhead = run.parallel() && debug::clipPlaneFaces && facesOf(sp.partition) >= CLIPPED_AHEAD_FACES;
    if (clipAhead) {
        tbb::this_task_arena::isolate([&] {
            tbb::task_group clipping;
            clipping.run([&] { clipped = clippedPartition(sp.partition, run, p, clippedAhead); });
            try {
                mergeSides();
            } catch (...) {
                clipping.wait();
                throw;
            }
            clipping.wait();
        });
        throwIfCancelled();
    } else {
        mergeSides();
    }

    // A leaf on the side where the plane's solid cannot be (outside behind it,
    // inside in front of it) does not make the plane pointless: the other
    // side's tree was built for its own half and may classify this half
    // wrongly. The node is kept and turned round, so that the leaf stands on
    // the side its kind belongs to; only two equal leaves collapse.
    const bool turn = debug::collapseTrivialResults && leafOnWrongSide(srn, srp);
    if (debug::collapseTrivialResults && sameKindLeaves(srn, srp))
        return srp;
    if (debug::checkMergeSteps)
        MergeDiagnostics::checkStep(run, a, b, sp, srn, srp, p);
    if (debug::writeMergeLogs)
        MergeDiagnostics::logStep(run, a, sp, srn, srp, p);

    SpaceNodePtr result;
    if (sameKindLeaves(srn, srp)) {
        result = srp;
    } else {
        if (!turn)
            MergeDiagnostics::warnMismatch(run.log(), srn, srp);
        sp.negative = std::move(srn);
        sp.positive = std::move(srp);
        if (clipAhead) {
            if (clipped)
                sp.partition = std::move(clippedAhead);
        } else if (debug::clipPlaneFaces) {
            Partition out;
            if (clippedPartition(sp.partition, run, p, out))
                sp.partition = std::move(out);
        }
        if (turn)
            sp = turnedRound(sp);
        if (debug::applyMergeRules)
            applyRulesToChildren(sp);
        result = SpaceNodePtr(new SpacePartition(sp));
    }
    if (debug::writeMergeLogs && result.partition() != nullptr)
        MergeDiagnostics::logMergedNode(run, result, p);
    MergeDiagnostics::warnThinPlane(run.log(), sp.partition);
    return result;
}

bool filterPlaneFaces(FaceListImpl& faces, const SpaceNodePtr& topA, const SpaceNodePtr& topB,
                      int kind, bool mirror)
{
    if (faces.empty())
        return false;
    const int kindB = kind;
    const int kindA = mirror ? -kind : kind;
    // A face lying in a plane of the tree that clips it is judged just off
    // itself. An a face is judged where b decides whether it bounds the
    // result: in front of it for a union (behind it a's solid is inside the
    // result anyway), behind it for an intersection or a difference. A b face
    // is judged on both its sides in turn, so that where a has a face on the
    // same surface only a's copy stays. A tree's own faces are judged on the
    // side that keeps them.
    const auto look = [mirror](int k) { return mirror ? k : -k; };
    const CoplanarRule byB{{look(kindB), -kindB}};
    const CoplanarRule byA{{-kindA, look(kindA)}};
    const CoplanarRule byAOtherSide{{-kindA, -look(kindA)}};
    const auto clipByA = [&] {
        bool r = topA->removeFaces(faces, kindA, byA);
        r = topA->removeFaces(faces, kindA, byAOtherSide) || r;
        return r;
    };
    const auto both = [&] {
        bool r = topB->removeFaces(faces, kindB, byB);
        r = clipByA() || r;
        return r;
    };

    bool r = false;
    if (!debug::filterBySource)
        r = both();
    else if (faces.hasMixedIds())
        r = both();
    else if (faces.front()->faceid() == FACEID_SPLIT_TREE)
        r = clipByA(); // the faces came from b's tree
    else
        r = topB->removeFaces(faces, kindB, byB); // the faces came from a's tree

    // In a difference (kind -1 with the mirror) the faces of b that survive
    // bound the result from b's outside: they are turned round.
    if (mirror && kind == -1) {
        const EqualPredicateT<int> fromB(FACEID_SPLIT_TREE);
        if (faces.any(FaceRefIdPredicate(fromB))) {
            FaceListImpl turned;
            turned.reserve(faces.size());
            for (const Face& f : faces) {
                Face g = f;
                if (g->faceid() == FACEID_SPLIT_TREE)
                    g.flip();
                turned.add(std::move(g));
            }
            faces = std::move(turned);
        }
    }

    if (debug::filterBySource && !allTaggedZero(faces))
        faces.setFaceIds(0);
    return r;
}

} // namespace SpaceTree
