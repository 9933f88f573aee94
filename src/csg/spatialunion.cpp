// Union by dividing space. Folding n solids left to right sends every new
// solid down the tree of all the solids before it, to be cut by their planes,
// which reach across the whole scene: thousands of small solids (a lattice
// of rods, a plotted curve of beads) then take time and memory far beyond
// their size. Here the solids' boxes are sorted along each axis. Where a
// plane passes clear between two groups of them, each group's union is made
// the same way and the two are joined under a node of that plane with no
// faces: the node cuts nothing, and each side's tree holds its solids only.
// Solids no plane parts are folded in their order. (Setting aside the solids
// a middle plane crosses and merging their union into the join of the others
// was faster still for tangles, but a long random run found it making a crack
// once in a few thousand scenes.) Solids that may be unbounded are united
// apart and merged in last; a solid in one of their inside cells, or in one
// of the largest solid's, is left out. A union with joins is rebuilt from its
// boundary before another tree's planes may cut it.

#include "csg/spatialunion.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "csg/balancedmerge.h"
#include "csg/csgobject.h"
#include "csg/csgutil.h"
#include "face/partition.h"
#include "math/bounds.h"
#include "math/boxplane.h"
#include "space/spaceleaf.h"
#include "space/spacepartition.h"
#include "util/stopwatch.h"

namespace {

struct Part {
    SpaceNodePtr tree;
    Bounds box;
};

// Past this many levels of division the parts left are folded.
constexpr int MAX_LEVELS = 48;

// How far clear of both groups a joining plane must pass, relative to its
// place: well beyond the tolerance of every side test, so that each group's
// faces lie strictly on their side of it.
constexpr double CLEARANCE = 1e-4;

// The box of a tree's solid, whose faces enclose it; empty for a leaf, a
// box that is not finite, or a solid that reaches out of it after all.
Bounds solidBox(const SpaceNodePtr& tree)
{
    const SpacePartition* p = tree.partition();
    if (p == nullptr)
        return Bounds();
    const Bounds box = p->bounds();
    if (box.isEmpty())
        return Bounds();
    Vec3 far;
    for (int k = 0; k < 3; ++k) {
        far[k] = box.max[k] + (box.max[k] - box.min[k]) + 1.0f;
        if (!std::isfinite(box.min[k]) || !std::isfinite(far[k]))
            return Bounds();
    }
    // The faces enclose the solid, so the space around the box holds no
    // boundary and lies on one side of it, which must be the outside.
    if (p->locatePoint(far) != 1)
        return Bounds();
    return box;
}

// Whether the whole box lies in one inside cell of the tree, so that the
// tree's solid holds it.
bool insideCell(const SpaceNodePtr& tree, const Bounds& box)
{
    const ISpaceNode* node = tree.get();
    while (const SpacePartition* p = node->asPartition()) {
        const int side = math::clearSide(box, p->plane());
        if (side == 0)
            return false;
        node = (side < 0 ? p->negative : p->positive).get();
    }
    return node->asLeaf()->isIn();
}

double boxVolume(const Bounds& b)
{
    return (double(b.max.x) - b.min.x) * (double(b.max.y) - b.min.y) * (double(b.max.z) - b.min.z);
}

bool encloses(const Bounds& outer, const Bounds& inner)
{
    for (int k = 0; k < 3; ++k)
        if (inner.min[k] < outer.min[k] || inner.max[k] > outer.max[k])
            return false;
    return true;
}

double clearance(double at) { return CLEARANCE * (1.0 + std::fabs(at)); }

// The plane x_axis = at, its negative side below.
Plane axisPlane(int axis, float at)
{
    Plane plane(0.0f, 0.0f, 0.0f, -at);
    (axis == 0 ? plane.a : axis == 1 ? plane.b : plane.c) = 1.0f;
    return plane;
}

// A place on the axis clearly above lo and below hi, if there is one.
bool placeBetween(double lo, double hi, float& at)
{
    at = static_cast<float>(0.5 * (lo + hi));
    return at - lo > clearance(at) && hi - at > clearance(at);
}

// The tree rebuilt from its boundary, the time counted as construction.
SpaceNodePtr rebuilt(const SpaceNodePtr& tree, const BuildRun& run)
{
    if (!tree.partition())
        return tree;
    const Stopwatch watch;
    SpaceNodePtr fresh = CsgUtil::reconstruct(tree);
    CsgTimes::add(run.times(), &CsgTime::constructionMs, watch.elapsed());
    return fresh;
}

// Removes the parts for which out holds, counting each as a merge done.
template <class Out>
void leaveOut(std::vector<Part>& parts, Out&& out, const BuildRun& run)
{
    std::vector<Part> kept;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (out(i, parts[i]))
            run.step("merging");
        else
            kept.push_back(std::move(parts[i]));
    }
    parts.swap(kept);
}

class Uniter {
public:
    explicit Uniter(const BuildRun& run) : run_(run) {}

    SpaceNodePtr unite(std::vector<Part> parts, int level) const
    {
        if (parts.size() == 1)
            return std::move(parts[0].tree);
        if (level < MAX_LEVELS) {
            if (SpaceNodePtr joined; joinAtGap(parts, level, joined))
                return joined;
        }
        return fold(std::move(parts));
    }

    // Merges tree into result, rebuilding a sparse result as the fold does.
    bool mergeInto(SpaceNodePtr& result, const SpaceNodePtr& tree) const
    {
        const Stopwatch watch;
        result = CsgUtil::mergeByType(CsgObject::CSG_UNION, result, tree, run_.log());
        CsgTimes::add(run_.times(), &CsgTime::mergeMs, watch.elapsed());
        run_.step("merging");
        if (!result)
            return false; // a merge that comes out missing ends the group
        if (CsgUtil::needsRebuild(result))
            result = rebuilt(result, run_);
        return true;
    }

private:
    SpaceNodePtr fold(std::vector<Part> parts) const
    {
        SpaceNodePtr result = std::move(parts[0].tree);
        for (std::size_t i = 1; i < parts.size(); ++i)
            if (!mergeInto(result, parts[i].tree))
                return SpaceNodePtr();
        return result;
    }

    // The unions of the two groups, made side by side; false when either
    // came out missing.
    bool uniteBoth(std::vector<Part> below, std::vector<Part> above, int level, SpaceNodePtr& low,
                   SpaceNodePtr& high) const
    {
        std::vector<Part>* groups[2] = {&below, &above};
        SpaceNodePtr* results[2] = {&low, &high};
        forEachInParallel(2, run_, [&](std::size_t i, const BuildRun& task) {
            *results[i] = Uniter(task).unite(std::move(*groups[i]), level + 1);
        });
        return low && high;
    }

    SpaceNodePtr join(int axis, float at, SpaceNodePtr low, SpaceNodePtr high) const
    {
        run_.step("merging");
        return SpaceNodePtr(new SpacePartition(Partition(axisPlane(axis, at)), std::move(low), std::move(high)));
    }

    // Where a plane across one axis passes clear between two groups, the most
    // even such split of all three axes (the first axis and place of equal
    // ones) joins the groups' unions under it.
    bool joinAtGap(std::vector<Part>& parts, int level, SpaceNodePtr& joined) const
    {
        const std::size_t n = parts.size();
        std::size_t bestBalance = 0;
        std::size_t bestCount = 0;
        int bestAxis = -1;
        float bestAt = 0.0f;
        std::vector<std::size_t> order(n);
        const auto sortAlong = [&](int axis) {
            for (std::size_t i = 0; i < n; ++i)
                order[i] = i;
            std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                return parts[a].box.min[axis] < parts[b].box.min[axis];
            });
        };
        for (int axis = 0; axis < 3; ++axis) {
            sortAlong(axis);
            double reach = -INFINITY;
            for (std::size_t i = 0; i + 1 < n; ++i) {
                reach = std::max(reach, static_cast<double>(parts[order[i]].box.max[axis]));
                const std::size_t balance = std::min(i + 1, n - i - 1);
                float at = 0.0f;
                if (balance > bestBalance && placeBetween(reach, parts[order[i + 1]].box.min[axis], at)) {
                    bestBalance = balance;
                    bestAxis = axis;
                    bestAt = at;
                    bestCount = i + 1;
                }
            }
        }
        if (bestAxis < 0)
            return false;
        sortAlong(bestAxis);
        // Each group keeps the children's order (parts are in it), which a
        // fold of the group follows.
        std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(bestCount));
        std::sort(order.begin() + static_cast<std::ptrdiff_t>(bestCount), order.end());
        std::vector<Part> below, above;
        for (std::size_t i = 0; i < n; ++i)
            (i < bestCount ? below : above).push_back(std::move(parts[order[i]]));
        SpaceNodePtr low, high;
        if (!uniteBoth(std::move(below), std::move(above), level, low, high))
            return true; // joined stays null: the group comes out missing
        joined = join(bestAxis, bestAt, std::move(low), std::move(high));
        return true;
    }

    BuildRun run_;
};

} // namespace

SpaceNodePtr uniteSpatially(std::vector<UnionPart> parts, const BuildRun& run)
{
    std::vector<Part> bounded;
    std::vector<SpaceNodePtr> unbounded;
    for (UnionPart& part : parts) {
        const Bounds box = part.mayBeUnbounded ? Bounds() : solidBox(part.tree);
        if (box.isEmpty())
            unbounded.push_back(std::move(part.tree));
        else
            bounded.push_back(Part{std::move(part.tree), box});
    }
    const Uniter uniter(run);
    // The unbounded solids (a floor, the space outside a cave) are united
    // first, in order: a solid in one of their inside cells adds nothing.
    SpaceNodePtr around;
    for (SpaceNodePtr& t : unbounded) {
        if (!around)
            around = std::move(t);
        else if (!uniter.mergeInto(around, t))
            return SpaceNodePtr();
    }
    if (around)
        leaveOut(bounded, [&](std::size_t, const Part& p) { return insideCell(around, p.box); }, run);
    // The largest solid, where it encloses others (a sky, a room): those in
    // its inside cells add nothing either. It is then united with the rest.
    if (bounded.size() > 1) {
        std::size_t largest = 0;
        for (std::size_t i = 1; i < bounded.size(); ++i)
            if (boxVolume(bounded[i].box) > boxVolume(bounded[largest].box))
                largest = i;
        const Part big = bounded[largest];
        leaveOut(
            bounded,
            [&](std::size_t i, const Part& p) {
                return i != largest && encloses(big.box, p.box) && insideCell(big.tree, p.box);
            },
            run);
    }
    if (bounded.empty())
        return around;
    // The unbounded solids' union is merged in last: the tree cut by its few
    // planes is then theirs, not the many solids'.
    // A tree with joins must not be cut by another tree's planes: the merge
    // takes every node's plane to be a face's, and a join's is not (a long
    // random run found such a cut union with holes). A union of several
    // solids that may be cut later is rebuilt from its boundary first, which
    // also keeps the later merges small.
    const bool several = bounded.size() > 1;
    SpaceNodePtr result = uniter.unite(std::move(bounded), 0);
    if (around && result && !uniter.mergeInto(result, around))
        return SpaceNodePtr();
    if (several && run.resultMayBeCut())
        result = rebuilt(result, run);
    return result;
}
