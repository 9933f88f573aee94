// Union by dividing space. Folding n solids left to right sends every new
// solid down the tree of all the solids before it, to be cut by their planes,
// which reach across the whole scene: thousands of small solids (a lattice
// of rods, a plotted curve of beads) then take time and memory far beyond
// their size. Here the solids' boxes are sorted along each axis. Where a
// plane passes clear between two groups of them, each group's union is made
// the same way and the two are joined under a node of that plane with no
// faces: the node cuts nothing, and each side's tree holds its solids only.
// Where none does (a tangle of solids that each overlap the next), a plane
// across an axis that crosses the fewest of them cuts those in two, each half
// outside beyond the plane, and the two sides are united and joined the same
// way. A side's union is then right only within the planes above it, which
// is where the join puts it; where such a union is rebuilt from its boundary,
// those planes close the boundary and bound the rebuilt tree. Solids no plane
// divides are folded in their order. Solids that may be unbounded are united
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
#include "math/mathutil.h"
#include "space/boundaryextraction.h"
#include "space/spaceleaf.h"
#include "space/spacepartition.h"
#include "space/spacesplit.h"
#include "space/spacetree.h"
#include "util/stopwatch.h"

namespace {

struct Part {
    SpaceNodePtr tree;
    Bounds box;
    // How often the solid was cut in two: a piece's tree is right only on
    // its side of the cuts.
    int cuts = 0;
};

// Past this many levels of division the parts left are folded.
constexpr int MAX_LEVELS = 48;

// Fewer parts than this are folded rather than cut. A cut leaves at least
// one part in MIN_CLEAR_SHARE clear of it on each side, crosses none cut
// MAX_CUTS_PER_PART times before, and is chosen among twice CUT_QUANTILES
// places on each axis around the middle of the parts' centres. A plate under
// plotted curves is crossed by every cut; cut a dozen times, its pieces let
// the curves' beads be divided that often.
constexpr std::size_t MIN_CUT_PARTS = 8;
constexpr std::size_t MIN_CLEAR_SHARE = 8;
constexpr int MAX_CUTS_PER_PART = 12;
constexpr int CUT_QUANTILES = 9;

// How far clear of both groups a joining plane must pass, relative to its
// place: beyond the tolerance of every side test, so that each group's faces
// lie strictly on their side of it, and no more: a far solid can put a union
// in a frame where its solids are a few times that tolerance across.
constexpr double CLEARANCE = 4.0 * math::EPSILON;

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

// Where a box lies against the plane x_axis = at: -1 clear below it, 1 clear
// above it, 0 crossing it or within its clearance.
int boxSide(const Bounds& box, int axis, float at)
{
    const double margin = clearance(at);
    if (box.max[axis] < at - margin)
        return -1;
    if (box.min[axis] > at + margin)
        return 1;
    return 0;
}

// The tree on one side of the plane, outside beyond it.
SpaceNodePtr within(const Partition& plane, bool below, SpaceNodePtr tree)
{
    return below ? SpaceNodePtr(new SpacePartition(plane, std::move(tree), outLeaf()))
                 : SpaceNodePtr(new SpacePartition(plane, outLeaf(), std::move(tree)));
}

// Whether one of the tree's faces lies in the plane x_axis = at (all its
// corners within the clearance): a cut there would leave it to neither side.
bool faceInPlane(const SpaceNodePtr& tree, int axis, float at)
{
    const double margin = clearance(at);
    const auto off = [&](const Vertex& v) {
        return std::fabs(double(axis == 0 ? v.x : axis == 1 ? v.y : v.z) - at) > margin;
    };
    bool found = false;
    forEachPartition(tree, [&](const SpacePartition& p) {
        for (const FaceList* list : {&p.partition.parallel(), &p.partition.opposite()})
            if (!found && list->hasFaces())
                for (const Face& f : **list)
                    found = found || std::none_of(f->vertices().begin(), f->vertices().end(), off);
    });
    return found;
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

// One side of a plane that divided the parts: a union below it is held in
// the region of all such sides on the way down to it.
struct Side {
    Partition plane;
    bool below;
};

class Uniter {
public:
    explicit Uniter(const BuildRun& run, std::vector<Side> region = {})
        : run_(run), region_(std::move(region))
    {}

    SpaceNodePtr unite(std::vector<Part> parts, int level) const
    {
        if (parts.size() == 1)
            return std::move(parts[0].tree);
        if (level < MAX_LEVELS) {
            if (SpaceNodePtr joined; joinAtGap(parts, level, joined))
                return joined;
            if (SpaceNodePtr joined; joinCut(parts, level, joined))
                return joined;
        }
        return fold(std::move(parts));
    }

    // Merges tree into result, rebuilding a sparse result as the fold does.
    // A union that holds a half has no surface where it was cut: built from
    // its boundary, its tree is right in the region (whose planes close that
    // boundary) and is put there, outside beyond.
    bool mergeInto(SpaceNodePtr& result, const SpaceNodePtr& tree, bool holdsHalves = false) const
    {
        const Stopwatch watch;
        result = CsgUtil::mergeByType(CsgObject::CSG_UNION, result, tree, run_.log());
        CsgTimes::add(run_.times(), &CsgTime::mergeMs, watch.elapsed());
        run_.step("merging");
        if (!result)
            return false; // a merge that comes out missing ends the group
        if (CsgUtil::needsRebuild(result))
            result = holdsHalves ? inRegion(rebuilt(result, run_)) : rebuilt(result, run_);
        return true;
    }

private:
    SpaceNodePtr fold(std::vector<Part> parts) const
    {
        const bool holdsHalves =
            std::any_of(parts.begin(), parts.end(), [](const Part& p) { return p.cuts > 0; });
        SpaceNodePtr result = std::move(parts[0].tree);
        for (std::size_t i = 1; i < parts.size(); ++i)
            if (!mergeInto(result, parts[i].tree, holdsHalves))
                return SpaceNodePtr();
        return result;
    }

    // The unions of the two groups, made side by side; false when either
    // came out missing.
    bool uniteBoth(std::vector<Part> below, std::vector<Part> above, const Partition& by, int level,
                   SpaceNodePtr& low, SpaceNodePtr& high) const
    {
        std::vector<Part>* groups[2] = {&below, &above};
        SpaceNodePtr* results[2] = {&low, &high};
        forEachInParallel(2, run_, [&](std::size_t i, const BuildRun& task) {
            std::vector<Side> region = region_;
            region.push_back(Side{by, i == 0});
            *results[i] = Uniter(task, std::move(region)).unite(std::move(*groups[i]), level + 1);
        });
        return low && high;
    }

    // The tree within the region: outside beyond each of its planes.
    SpaceNodePtr inRegion(SpaceNodePtr tree) const
    {
        for (const Side& side : region_)
            tree = within(side.plane, side.below, std::move(tree));
        return tree;
    }

    SpaceNodePtr join(const Partition& by, SpaceNodePtr low, SpaceNodePtr high) const
    {
        run_.step("merging");
        return SpaceNodePtr(new SpacePartition(by, std::move(low), std::move(high)));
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
        const Partition by(axisPlane(bestAxis, bestAt));
        if (!uniteBoth(std::move(below), std::move(above), by, level, low, high))
            return true; // joined stays null: the group comes out missing
        joined = join(by, std::move(low), std::move(high));
        return true;
    }

    // No plane passes clear: a plane across an axis that the fewest solids
    // cross cuts those in two, and each side's solids and halves are united
    // as above and joined under it. Each side's union is right on its own side
    // of the plane only, which is all the join takes of it.
    bool joinCut(std::vector<Part>& parts, int level, SpaceNodePtr& joined) const
    {
        const std::size_t n = parts.size();
        if (n < MIN_CUT_PARTS)
            return false;
        struct Candidate {
            std::size_t crossing;
            int rank;
            int axis;
            float at;
        };
        std::vector<Candidate> candidates;
        std::vector<float> mids(n);
        for (int axis = 0; axis < 3; ++axis) {
            for (std::size_t i = 0; i < n; ++i)
                mids[i] = 0.5f * (parts[i].box.min[axis] + parts[i].box.max[axis]);
            std::sort(mids.begin(), mids.end());
            for (int q = 0; q < 2 * CUT_QUANTILES; ++q) {
                const double quantile = 0.5 + (q / 2 % 2 == 0 ? 1 : -1) * 0.05 * ((q / 2 + 1) / 2);
                const std::size_t k = static_cast<std::size_t>(quantile * double(n - 1) + 0.5);
                // At a centre, or halfway to the next one: solids in a grid
                // are crossed least between their centres.
                float at = mids[k];
                if (q % 2 == 1) {
                    const auto next =
                        std::upper_bound(mids.begin() + static_cast<std::ptrdiff_t>(k), mids.end(), at);
                    if (next == mids.end())
                        continue;
                    at = 0.5f * (at + *next);
                }
                std::size_t below = 0, above = 0;
                bool cutTooOften = false;
                for (const Part& p : parts) {
                    const int side = boxSide(p.box, axis, at);
                    below += side < 0 ? 1 : 0;
                    above += side > 0 ? 1 : 0;
                    cutTooOften = cutTooOften || (side == 0 && p.cuts >= MAX_CUTS_PER_PART);
                }
                const std::size_t crossing = n - below - above;
                // No solid may be cut too often, and each side must keep some
                // parts clear of the plane: each side then holds fewer. Beads
                // on a string that each overlap a dozen others are cut until
                // a side holds little more than those a plane crosses.
                if (cutTooOften || below * MIN_CLEAR_SHARE < n || above * MIN_CLEAR_SHARE < n)
                    continue;
                candidates.push_back(Candidate{crossing, q, axis, at});
            }
        }
        std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
            return a.crossing != b.crossing ? a.crossing < b.crossing : a.rank < b.rank;
        });
        for (const Candidate& c : candidates) {
            std::vector<Part> low, high;
            const Partition by(axisPlane(c.axis, c.at));
            if (cutAt(parts, c.axis, c.at, by, low, high)) {
                parts.clear();
                SpaceNodePtr lowTree, highTree;
                if (uniteBoth(std::move(low), std::move(high), by, level, lowTree, highTree))
                    joined = join(by, std::move(lowTree), std::move(highTree));
                return true;
            }
        }
        return false;
    }

    // The parts on each side of the plane x_axis = at (by), those it crosses
    // cut in two, in the children's order; false (parts untouched) where a
    // crossed part has a face in the plane or a half that is all inside.
    bool cutAt(const std::vector<Part>& parts, int axis, float at, const Partition& by,
               std::vector<Part>& low, std::vector<Part>& high) const
    {
        const Stopwatch watch;
        for (const Part& p : parts) {
            const int side = boxSide(p.box, axis, at);
            if (side < 0) {
                low.push_back(p);
            } else if (side > 0) {
                high.push_back(p);
            } else {
                if (faceInPlane(p.tree, axis, at))
                    return false;
                SpaceSplit halves = p.tree->splitTree(by, SpaceTree::supportHalfSize(p.tree, SpaceNodePtr()));
                const SpaceLeaf* lowLeaf = halves.negative.leaf();
                const SpaceLeaf* highLeaf = halves.positive.leaf();
                if ((lowLeaf != nullptr && lowLeaf->isIn()) || (highLeaf != nullptr && highLeaf->isIn()))
                    return false;
                // Each half is bounded by the plane, outside beyond it, so
                // that nothing of it reaches the other side.
                if (lowLeaf == nullptr) {
                    Part half{within(by, true, std::move(halves.negative)), p.box, p.cuts + 1};
                    half.box.max[axis] = std::min(half.box.max[axis], at);
                    low.push_back(std::move(half));
                }
                if (highLeaf == nullptr) {
                    Part half{within(by, false, std::move(halves.positive)), p.box, p.cuts + 1};
                    half.box.min[axis] = std::max(half.box.min[axis], at);
                    high.push_back(std::move(half));
                }
            }
        }
        CsgTimes::add(run_.times(), &CsgTime::mergeMs, watch.elapsed());
        return !low.empty() && !high.empty();
    }

    BuildRun run_;
    std::vector<Side> region_;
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
