// Building a CSG group: the children's trees are built in order and combined
// left to right with the tree merge. A difference is computed as
// t1 ∩ ¬(t2 ∪ … ∪ tn), so the subtracted solids are merged among themselves
// first and complemented once. After each merge a tree whose partitions are
// mostly empty (no faces on their plane) is rebuilt from its boundary, which
// keeps later merges small. In the clean mode a union, intersection or
// difference builds its children side by side and merges them in a balanced
// order instead (csg/balancedmerge.h). With spatial unions (the full
// language), a union and the subtracted part of a difference divide space
// among their solids instead (csg/spatialunion.h), their solids built side by
// side. The group's own transformation is
// applied last and the result cached.
#include "csg/csggroup.h"

#include <cstdint>
#include <stdexcept>

#include "csg/balancedmerge.h"
#include "csg/csgutil.h"
#include "space/deepstack.h"
#include "space/deferredrelease.h"
#include "space/spacetree.h"
#include "util/assertion.h"
#include "util/debugswitches.h"
#include "util/formatstring.h"
#include "util/objectcounts.h"
#include "util/stopwatch.h"

namespace {

// Returns the milliseconds the rebuild took, which the caller's merge
// stopwatch, running over the whole loop, must leave out.
std::int32_t rebuildIfSparse(SpaceNodePtr& t, CsgTime* times, DeferredRelease& releases)
{
    if (!CsgUtil::needsRebuild(t))
        return 0;
    const Stopwatch watch;
    SpaceNodePtr rebuilt = CsgUtil::reconstruct(t);
    releases.release(t);
    t = std::move(rebuilt);
    const std::int32_t ms = watch.elapsed();
    CsgTimes::add(times, &CsgTime::constructionMs, ms);
    return ms;
}

bool isPartition(const SpaceNodePtr& t)
{
    return t && t->asPartition() != nullptr;
}

// A difference's first solid less the union of the others.
SpaceNodePtr subtract(const SpaceNodePtr& first, SpaceNodePtr subtracted, const BuildRun& run)
{
    const Stopwatch watch;
    SpaceTree::invert(subtracted);
    SpaceNodePtr result = CsgUtil::mergeByType(CsgObject::CSG_INTERSECTION, first, subtracted, run.log());
    run.step("merging");
    CsgTimes::add(run.times(), &CsgTime::mergeMs, watch.elapsed());
    return result;
}

// A built tree moved by a transformation (a leaf stays as it is).
void moveBuilt(SpaceNodePtr& tree, const MatrixPair& m, const BuildRun& run)
{
    if (!isPartition(tree))
        return;
    const Stopwatch watch;
    SpaceTree::transform(tree, m);
    CsgTimes::add(run.times(), &CsgTime::transformMs, watch.elapsed());
}

} // namespace

// A chain of declarations that wrap one another can nest group builds far
// deeper than the parser's statement limit.
void CsgGroup::requireDepthBelowLimit(const BuildRun& run)
{
    if (run.depth() >= MAX_BUILD_DEPTH)
        throw std::runtime_error(formatString(
            "CSG groups nested deeper than %d levels (through groups and object references)", MAX_BUILD_DEPTH));
}

CsgGroup::CsgGroup(const CsgGroup& other)
    : CsgObject(other), type(other.type), cache_(other.cache_)
{
    objects.reserve(other.objects.size());
    for (const auto& child : other.objects)
        objects.emplace_back(child->clone());
    // Declared objects are owned by the original scene; references in the
    // cloned children still point at them, so the clone must not outlive it.
}

CsgGroup::~CsgGroup()
{
    objects.clear();
    while (!declared.empty())
        declared.pop_back();
}

SpaceNodePtr CsgGroup::buildTree(const BuildRun& run)
{
    // A chain of declarations nests group builds thousands deep: every so
    // many levels the build goes on on a fresh stack sized for the next ones.
    constexpr int LEVELS_PER_STACK = 512;
    if (run.depth() > 0 && run.depth() % LEVELS_PER_STACK == 0)
        return SpaceStack::callOnOwnStack(8L * LEVELS_PER_STACK, [&] { return buildHere(run); });
    return buildHere(run);
}

SpaceNodePtr CsgGroup::buildHere(const BuildRun& run)
{
    if (run.balanced() && type != CSG_INVERSE && type != CSG_RECONSTRUCT &&
        (type != CSG_DIFFERENCE || !debug::sequentialDifference))
        return cache_.get([&] { return buildBalanced(run); });
    if (run.spatialUnions() && (type == CSG_UNION || type == CSG_MERGE ||
                                (type == CSG_DIFFERENCE && !debug::sequentialDifference)))
        return cache_.get([&] { return buildSpatially(run); });
    return cache_.get([&] { return buildUncached(run); });
}

// Kept out of line: inlined into the tree cache's call it would enlarge the
// frame of every level of a deeply nested default build.
[[gnu::noinline]] SpaceNodePtr CsgGroup::buildBalanced(const BuildRun& run)
{
    requireDepthBelowLimit(run);
    std::vector<SpaceNodePtr> built(objects.size());
    forEachInParallel(objects.size(), run.nested(), [&](std::size_t i, const BuildRun& task) {
        built[i] = objects[i]->build(task);
        task.step("building");
    });
    std::vector<SpaceNodePtr> trees;
    for (SpaceNodePtr& t : built)
        if (t)
            trees.push_back(std::move(t));
    if (trees.empty())
        return SpaceNodePtr();

    run.enter("merging");
    SpaceNodePtr result;
    if (type == CSG_DIFFERENCE) {
        // The first child less the balanced union of the others.
        result = trees[0];
        SpaceNodePtr subtracted = mergeBalanced({trees.begin() + 1, trees.end()}, CSG_UNION, run);
        if (subtracted)
            result = subtract(result, std::move(subtracted), run);
    } else {
        result = mergeBalanced(std::move(trees), type, run);
    }
    moveBuilt(result, transform(), run);
    return result;
}

bool CsgGroup::mayBeUnbounded() const
{
    switch (type) {
    case CSG_INVERSE:
        return true;
    case CSG_DIFFERENCE:
        // Within its first solid; a first solid left out leaves the next.
        for (const auto& child : objects)
            if (!child->isSceneSetting())
                return child->mayBeUnbounded();
        return false;
    default:
        for (const auto& child : objects)
            if (child->mayBeUnbounded())
                return true;
        return false;
    }
}

// A scene's loops nest unions in unions: space is divided best among all
// their solids at once. A nested union that is moved (or made in a frame of
// its own, see csgscene.h) stays whole: its solids lie together, and its
// frame keeps their merges sound.
void CsgGroup::collectUnitedChildren(const BuildRun& run, std::vector<UnitedChild>& children)
{
    requireDepthBelowLimit(run);
    // A solid of a union of several may be merged into the others.
    const BuildRun inner = run.nested().withResultMayBeCut(run.resultMayBeCut() || objects.size() > 1);
    for (const auto& child : objects) {
        auto* nested = dynamic_cast<CsgGroup*>(child.get());
        if (nested != nullptr && (nested->type == CSG_UNION || nested->type == CSG_MERGE) &&
            nested->transforms.empty()) {
            nested->collectUnitedChildren(inner, children);
            children.push_back(UnitedChild{nullptr, inner});
        } else {
            children.push_back(UnitedChild{child.get(), inner});
        }
    }
}

// A scene's loops make unions of thousands of solids: they are built on all
// cores. Each build is the same on any thread, and the trees keep their order.
std::vector<UnionPart> CsgGroup::buildParts(const BuildRun& run, const std::vector<UnitedChild>& children)
{
    std::vector<SpaceNodePtr> built(children.size());
    forEachInParallel(children.size(), run, [&](std::size_t i, const BuildRun& task) {
        if (children[i].object != nullptr)
            built[i] = children[i].object->build(children[i].run.withTimes(task.times()));
        task.step("building");
    });
    std::vector<UnionPart> parts;
    for (std::size_t i = 0; i < children.size(); ++i)
        if (built[i])
            parts.push_back(UnionPart{std::move(built[i]), children[i].object->mayBeUnbounded()});
    return parts;
}

[[gnu::noinline]] SpaceNodePtr CsgGroup::buildSpatially(const BuildRun& run)
{
    std::vector<UnitedChild> children;
    if (type == CSG_DIFFERENCE) {
        requireDepthBelowLimit(run);
        for (const auto& child : objects)
            children.push_back(UnitedChild{child.get(), run.nested().withResultMayBeCut(true)});
    } else {
        collectUnitedChildren(run, children);
    }
    std::vector<UnionPart> parts = buildParts(run, children);
    if (parts.empty())
        return SpaceNodePtr();

    run.enter("merging");
    SpaceNodePtr result;
    if (type == CSG_DIFFERENCE) {
        result = parts[0].tree;
        // The union subtracted is cut by the first solid's planes.
        SpaceNodePtr subtracted =
            uniteSpatially({parts.begin() + 1, parts.end()}, run.withResultMayBeCut(true));
        if (subtracted)
            result = subtract(result, std::move(subtracted), run);
    } else {
        result = uniteSpatially(std::move(parts), run);
    }
    moveBuilt(result, transform(), run);
    return result;
}

SpaceNodePtr CsgGroup::buildUncached(const BuildRun& run)
{
    requireDepthBelowLimit(run);
    const BuildRun inner = run.nested();
    CsgTime* times = run.times();
    MergeLog& log = run.log();
    Stopwatch watch;
    FF_ASSERT((type != CsgObject::CSG_INVERSE && type != CsgObject::CSG_RECONSTRUCT) || objects.size() <= 1,
              "more than one child object not allowed for 'inverse' or '_reconstruct'");

    std::vector<SpaceNodePtr> trees;
    trees.reserve(objects.size());
    for (const auto& child : objects) {
        // Only the first tree is never cut by the others' planes.
        SpaceNodePtr t = child->build(trees.empty() ? inner : inner.withResultMayBeCut(true));
        run.step("building");
        if (t)
            trees.push_back(std::move(t));
    }
    if (trees.empty())
        return SpaceNodePtr();

    SpaceNodePtr result = trees[0];
    const size_t n = trees.size();
    run.enter("merging");

    if (type == CSG_INVERSE) {
        watch.restart();
        SpaceTree::invert(result);
        CsgTimes::add(times, &CsgTime::inversionMs, watch.elapsed());
    } else if (type == CSG_RECONSTRUCT) {
        watch.restart();
        result = CsgUtil::reconstruct(result);
        CsgTimes::add(times, &CsgTime::constructionMs, watch.elapsed());
    } else if (type == CSG_DIFFERENCE && !debug::sequentialDifference) {
        watch.restart();
        std::int32_t rebuildMs = 0;
        if (n > 1) {
            DeferredRelease releases;
            SpaceNodePtr acc = trees[1];
            for (size_t i = 2; i < n && acc; ++i) {
                SpaceNodePtr merged = CsgUtil::mergeByType(CSG_UNION, acc, trees[i], log);
                releases.release(acc);
                acc = std::move(merged);
                run.step("merging");
                rebuildMs += rebuildIfSparse(acc, times, releases);
            }
            // Should the union of the subtracted solids ever come out
            // missing, nothing is subtracted.
            if (acc) {
                SpaceTree::invert(acc);
                result = CsgUtil::mergeByType(CSG_INTERSECTION, result, acc, log);
                run.step("merging");
            }
        }
        CsgTimes::add(times, &CsgTime::mergeMs, watch.elapsed() - rebuildMs);
    } else {
        watch.restart();
        std::int32_t rebuildMs = 0;
        DeferredRelease releases;
        for (size_t i = 1; i < n && result; ++i) {
            SpaceNodePtr merged = CsgUtil::mergeByType(type, result, trees[i], log);
            releases.release(result);
            result = std::move(merged);
            run.step("merging");
            rebuildMs += rebuildIfSparse(result, times, releases);
        }
        CsgTimes::add(times, &CsgTime::mergeMs, watch.elapsed() - rebuildMs);
    }

    // The inputs are let go of before the transform: parts of them that the
    // result shares are then the result's alone, and are changed in place
    // rather than copied. A run that reports its counts of live objects
    // keeps them to the end, as it always has.
    if (!ObjectCounts::counting())
        trees.clear();
    if (isPartition(result)) {
        watch.restart();
        SpaceTree::transform(result, transform());
        CsgTimes::add(times, &CsgTime::transformMs, watch.elapsed());
    }

    return result;
}
