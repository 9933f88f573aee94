// Building the tree of a convex face list in close to linear time. The plain
// construction asks the strategy for a plane, then splits the whole remaining
// list by it, level after level: quadratic in the faces. For a convex solid
// nearly every face lies well behind every other face's plane, so the tree is
// a chain down the negative side and the list at each level is the previous
// one less the faces of the plane just taken. This build keeps that list as
// the input array with removal marks, and finds the same faces the plain
// construction finds, in the same order:
// - The splitter: the strategy's scan only ever takes a face whose alignment
//   with the call's direction is near the least one. Per direction the faces
//   are sorted by alignment once; a call takes the shortest run of present
//   faces from the front that is parted from the rest by more than the
//   tolerance (so no face outside it could win or end the scan) and scans just
//   those, in list order.
// - The split: only faces that may reach the plane's tolerance band or its
//   front (found through a box hierarchy) and faces carrying the very same
//   plane are routed one by one, exactly as the plain split routes them;
//   every other face lies behind and stays where it is. A cut face's piece
//   behind takes its place in the list (it keeps the face's plane).
// - A chain still long after a few levels has, for every plane at once and
//   on all cores, the faces it reaches that do not lie behind it listed
//   ahead; the levels then route just those, with no search, until a cut
//   changes a face.
// Faces in front of a plane (which a convex list has only through rounding)
// are gathered per level and built afterwards, deepest level first, which is
// the order in which the plain recursion gets to them.
#include "space/convexchain.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <tuple>

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/blocked_range.h>

#include "face/faceboxtree.h"
#include "face/partition.h"
#include "math/boxplane.h"
#include "space/spaceleaf.h"
#include "space/spacepartition.h"
#include "space/spacetree.h"
#include "util/parallelsort.h"
#include "util/parallelwork.h"

namespace {

// Directions of the strategy before they repeat: six axes times the rotations.
constexpr int DIRECTION_SLOTS = 6 * ConvexMeshSplit::TABLE_SIZE;

// Lists this long have every direction's order made in parallel once the
// chain proves long: started after a few levels, sorted after a cycle.
constexpr std::size_t PRESORT_FACES = 2048;
constexpr std::size_t STARTING_LEVELS = 8;

// Below this distance every vertex is on the negative side.
constexpr double BEHIND_LIMIT = -math::CLEARLY_OFF_PLANE;


// Faces grouped by bit-equal planes (0 and -0 alike, as == has them).
class SamePlaneGroups {
public:
    explicit SamePlaneGroups(const std::vector<Plane>& planes) : groupOf_(planes.size())
    {
        using Key = std::tuple<float, float, float, float>;
        const auto key = [&](std::uint32_t i) {
            const Plane& p = planes[i];
            return Key(p.a + 0.0f, p.b + 0.0f, p.c + 0.0f, p.d + 0.0f);
        };
        std::vector<std::uint32_t> order(planes.size());
        for (std::uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // The planes are finite, and ties go by index: a total order.
        sortTotally(order.begin(), order.end(), [&](std::uint32_t u, std::uint32_t v) {
            const Key ku = key(u);
            const Key kv = key(v);
            return ku < kv || (ku == kv && u < v);
        });
        members_ = order;
        for (std::uint32_t k = 0; k < order.size(); ++k) {
            if (k == 0 || key(order[k]) != key(order[k - 1]))
                starts_.push_back(k);
            groupOf_[order[k]] = static_cast<std::uint32_t>(starts_.size() - 1);
        }
        starts_.push_back(static_cast<std::uint32_t>(order.size()));
    }

    std::uint32_t count() const { return static_cast<std::uint32_t>(starts_.size() - 1); }
    std::uint32_t groupOf(std::uint32_t i) const { return groupOf_[i]; }

    // Every face of group g, in list order.
    template <class F>
    void forEachIn(std::uint32_t g, F&& f) const
    {
        for (std::uint32_t k = starts_[g]; k < starts_[g + 1]; ++k)
            f(members_[k]);
    }

    // Every face with the plane of face i, i included, in list order.
    template <class F>
    void forEachSharing(std::uint32_t i, F&& f) const
    {
        forEachIn(groupOf_[i], f);
    }

private:
    std::vector<std::uint32_t> groupOf_;
    std::vector<std::uint32_t> members_;
    std::vector<std::uint32_t> starts_;
};

// Per direction of the strategy, the faces in the order of their alignment
// with it. The order is made as far as the calls read it: a heap holds the
// faces not yet placed, and the first call of a direction costs one pass over
// the list. A long chain reads every direction far down, and then every order
// is made whole at once (on all cores for all directions); a list that
// is not convex sends most faces in front within a few levels, and then most
// of each order is never needed.
class AlignmentIndex {
public:
    AlignmentIndex(const std::vector<Plane>& planes, const std::vector<std::uint8_t>& present)
        : planes_(planes), present_(present), orders_(DIRECTION_SLOTS)
    {}

    // Makes every direction's whole order at once, on all cores.
    void completeAll(const ConvexMeshSplit& strategy)
    {
        tbb::parallel_for(tbb::blocked_range<int>(0, DIRECTION_SLOTS), [&](const auto& range) {
            std::vector<std::uint64_t> spare;
            for (int slot = range.begin(); slot != range.end(); ++slot) {
                Order& o = orders_[static_cast<std::size_t>(slot)];
                // The slot's direction is that of any call whose number has this remainder.
                if (o.started) {
                    sortRest(o);
                    continue;
                }
                o.started = true;
                keys(planes_, present_, strategy.direction(slot), o.sorted);
                sort(o.sorted, spare);
            }
        });
        throwIfCancelled();
    }

    // The keys of the faces present, in list order.
    static void keys(const std::vector<Plane>& planes, const std::vector<std::uint8_t>& present, const Vec3& d,
                     std::vector<std::uint64_t>& out)
    {
        out.reserve(present.size());
        for (std::uint32_t i = 0; i < present.size(); ++i)
            if (present[i])
                out.push_back(static_cast<std::uint64_t>(
                                  std::bit_cast<std::uint32_t>(ConvexMeshSplit::alignment(d, planes[i])))
                                  << 32 |
                              i);
    }

    // The whole order at once: keys made in list order and sorted stably by
    // their alignment bits, a byte at a time, are in key order. `spare` is
    // room the sort may use (kept by the caller, since fresh memory costs
    // more than the sort here).
    static void sort(std::vector<std::uint64_t>& keys, std::vector<std::uint64_t>& spare)
    {
        const std::size_t n = keys.size();
        if (n == 0)
            return;
        std::size_t counts[4][257] = {};
        for (const std::uint64_t k : keys)
            for (int d = 0; d < 4; ++d)
                ++counts[d][((k >> (32 + 8 * d)) & 0xff) + 1];
        spare.resize(n);
        std::uint64_t* from = keys.data();
        std::uint64_t* to = spare.data();
        for (int d = 0; d < 4; ++d) {
            std::size_t* c = counts[d];
            const int shift = 32 + 8 * d;
            if (c[((from[0] >> shift) & 0xff) + 1] == n)
                continue; // every key has this byte alike
            for (int b = 0; b < 256; ++b)
                c[b + 1] += c[b];
            for (std::size_t k = 0; k < n; ++k)
                to[c[(from[k] >> shift) & 0xff]++] = from[k];
            std::swap(from, to);
        }
        if (from != keys.data())
            std::copy(from, from + n, keys.data());
    }

    // The index of the face whose plane the strategy's call with direction d
    // (slot `slot` of the cycle) returns, or -1 when no face is present.
    std::int64_t pick(int slot, const Vec3& d)
    {
        Order& o = orders_[static_cast<std::size_t>(slot)];
        if (!o.started)
            start(o, d);
        const std::vector<std::uint64_t>& s = o.sorted;
        std::size_t& front = o.front;
        while (reach(o, front) && !present_[faceOf(s[front])])
            ++front;

        run_.clear();
        std::size_t last = front;
        for (std::size_t k = front; reach(o, k);) {
            const std::uint64_t key = s[k];
            run_.push_back(key);
            last = k;
            std::size_t next = k + 1;
            while (reach(o, next) && !present_[faceOf(s[next])])
                ++next;
            if (!reach(o, next))
                break;
            const float l = alignmentOf(key);
            const float beyond = alignmentOf(s[next]);
            if (!ConvexMeshSplit::settles(beyond) && ConvexMeshSplit::improves(l, beyond))
                break;
            k = next;
        }
        compact(o, last);

        // The run in list order.
        std::sort(run_.begin(), run_.end(), [](std::uint64_t u, std::uint64_t v) { return faceOf(u) < faceOf(v); });
        float best = 1000.0f;
        std::int64_t result = -1;
        for (const std::uint64_t key : run_) {
            const float l = alignmentOf(key);
            if (ConvexMeshSplit::improves(l, best)) {
                best = l;
                result = faceOf(key);
            }
            if (ConvexMeshSplit::settles(l))
                break;
        }
        return result;
    }

private:
    // A key holds a face's alignment above its index. Alignments are finite
    // and never negative, so their bits order as they do; the index breaks
    // ties.
    struct Order {
        bool started = false;
        std::vector<std::uint64_t> sorted; // the order's keys as far as it is made
        std::vector<std::uint64_t> rest;   // a min-heap of the keys not yet placed
        std::size_t front = 0;
        std::size_t sortAt = 0; // placing this many by the heap sorts the rest
    };

    static std::uint32_t faceOf(std::uint64_t key) { return static_cast<std::uint32_t>(key); }
    static float alignmentOf(std::uint64_t key) { return std::bit_cast<float>(static_cast<std::uint32_t>(key >> 32)); }

    void start(Order& o, const Vec3& d) const
    {
        o.started = true;
        keys(planes_, present_, d, o.rest);
        std::make_heap(o.rest.begin(), o.rest.end(), std::greater<>());
        o.sortAt = o.rest.size() / 8;
    }

    // Every key left is at least the last one placed, so the sorted rest
    // continues the order.
    static void sortRest(Order& o)
    {
        std::sort(o.rest.begin(), o.rest.end());
        o.sorted.insert(o.sorted.end(), o.rest.begin(), o.rest.end());
        o.rest.clear();
        o.rest.shrink_to_fit();
    }

    // Whether the order has a place k, making it if need be.
    static bool reach(Order& o, std::size_t k) { return k < o.sorted.size() || extend(o, k); }

    static bool extend(Order& o, std::size_t k)
    {
        while (o.sorted.size() <= k && !o.rest.empty()) {
            if (o.sorted.size() >= o.sortAt) {
                sortRest(o);
                break;
            }
            std::pop_heap(o.rest.begin(), o.rest.end(), std::greater<>());
            o.sorted.push_back(o.rest.back());
            o.rest.pop_back();
        }
        return k < o.sorted.size();
    }

    // Removed entries between front and last are passed over by every later
    // call; moving the present ones up against last drops them for good.
    void compact(Order& o, std::size_t last) const
    {
        std::vector<std::uint64_t>& s = o.sorted;
        std::size_t& front = o.front;
        if (last <= front + 8)
            return;
        std::size_t write = last + 1;
        for (std::size_t k = last + 1; k-- > front;)
            if (present_[faceOf(s[k])])
                s[--write] = s[k];
        front = write;
    }

    const std::vector<Plane>& planes_;
    const std::vector<std::uint8_t>& present_;
    std::vector<Order> orders_;
    std::vector<std::uint64_t> run_;
};

} // namespace

namespace SpaceTree {

namespace {

// The part of the build that asks the strategy: each level's direction and
// the face its call picks.
class ChainPicks {
public:
    ChainPicks(const std::vector<Plane>& planes, const std::vector<std::uint8_t>& present, ConvexMeshSplit& strategy)
        : index_(planes, present), strategy_(strategy), total_(planes.size())
    {}

    // The face the next level splits by, given the faces still in the list;
    // provenLong tells whether the chain has just proved long. A chain still
    // long after a few levels will read every direction's order, and one
    // still long after a whole cycle will read them far down: then work for
    // all its levels at once pays, on all cores. A list that is not convex
    // sends most faces in front within a few levels.
    std::uint32_t next(std::size_t remaining, bool& provenLong)
    {
        ++level_;
        provenLong = ((level_ == STARTING_LEVELS && remaining >= total_ / 4 * 3) ||
                      (level_ == DIRECTION_SLOTS && remaining >= total_ / 2)) &&
                     total_ >= PRESORT_FACES && parallelWorkAllowed();
        if (provenLong)
            index_.completeAll(strategy_);
        const int slot = strategy_.callCount() % DIRECTION_SLOTS;
        const Vec3 d = strategy_.nextDirection();
        return static_cast<std::uint32_t>(index_.pick(slot, d));
    }

private:
    AlignmentIndex index_;
    ConvexMeshSplit& strategy_;
    const std::size_t total_;
    std::size_t level_ = 0;
};

// Per plane of the list, the faces other than its own that reach it and do
// not lie behind it, for the faces as they stand. A level whose splitter's
// plane leaves every other face it reaches behind takes only the faces of
// that plane, so with these lists at hand a level needs no search of the
// boxes; they are made for all planes at once, on all cores. A cut changes
// faces, and then the lists no longer hold.
class FacesAhead {
public:
    FacesAhead(const std::vector<Face>& faces, const std::vector<Plane>& planes,
               const std::vector<std::uint8_t>& present, const FaceBoxTree& boxes, const SamePlaneGroups& groups)
        : ahead_(groups.count())
    {
        tbb::this_task_arena::isolate([&] {
            tbb::parallel_for(tbb::blocked_range<std::uint32_t>(0, groups.count()), [&](const auto& range) {
                std::vector<std::uint32_t> near;
                for (std::uint32_t g = range.begin(); g != range.end(); ++g) {
                    // A group none of whose faces is left is never split by.
                    std::int64_t member = -1;
                    groups.forEachIn(g, [&](std::uint32_t i) {
                        if (member < 0 && present[i])
                            member = i;
                    });
                    if (member < 0)
                        continue;
                    const Plane& plane = planes[static_cast<std::size_t>(member)];
                    near.clear();
                    boxes.collectReaching(plane, BEHIND_LIMIT, near);
                    std::vector<std::uint32_t>& out = ahead_[g];
                    for (const std::uint32_t i : near)
                        if (groups.groupOf(i) != g && faces[i]->classify(plane) != CLASS_NEGATIVE)
                            out.push_back(i);
                    std::sort(out.begin(), out.end());
                }
            });
        });
        throwIfCancelled();
    }

    const std::vector<std::uint32_t>& of(std::uint32_t group) const { return ahead_[group]; }

private:
    std::vector<std::vector<std::uint32_t>> ahead_;
};

// A level as the walk leaves it: its faces in the plane, the same way and
// the opposite way (a stretch of the routed faces), and those in front.
struct Level {
    std::size_t begin = 0;
    std::uint32_t parallel = 0;
    std::uint32_t opposite = 0;
    std::unique_ptr<FaceListImpl> inFront;
};

// The levels' partitions, each made from its stretch of the routed faces:
// independent of one another, so made on all cores for a long chain.
std::vector<Partition> levelPartitions(const std::vector<Level>& levels, std::vector<Face>& routed)
{
    std::vector<Partition> partitions(levels.size());
    std::atomic<bool> invalid{false};
    const auto make = [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            const Level& level = levels[k];
            FaceList parallel = FaceList::make();
            FaceList opposite = FaceList::make();
            const std::size_t split = level.begin + level.parallel;
            for (std::size_t i = level.begin; i < split; ++i)
                parallel.edit().add(std::move(routed[i]));
            for (std::size_t i = split; i < split + level.opposite; ++i)
                opposite.edit().add(std::move(routed[i]));
            if (!parallel->anyValid()) {
                invalid.store(true, std::memory_order_relaxed);
                continue;
            }
            partitions[k] = Partition(Plane(), std::move(parallel), std::move(opposite));
            partitions[k].plane(); // the stored plane becomes the first parallel face's
        }
    };
    forStretches(levels.size(), PRESORT_FACES, make);
    if (invalid.load(std::memory_order_relaxed))
        throw std::runtime_error("SpaceTree::construct() : !s->valid()");
    return partitions;
}

// The tree from the chain's levels: each front is handed over whole, as the
// plain recursion hands over its lists, and may be no chain at all.
SpaceNodePtr assembleChain(std::vector<Level>& levels, std::vector<Face>& routed, ConvexMeshSplit& strategy)
{
    std::vector<Partition> partitions = levelPartitions(levels, routed);
    routed.clear();
    std::vector<SpaceNodePtr> fronts(levels.size());
    for (std::size_t k = levels.size(); k-- > 0;) {
        if (levels[k].inFront && levels[k].inFront->anyValid())
            fronts[k] = constructTaking(std::move(levels[k].inFront), strategy, 0);
        levels[k].inFront.reset();
    }
    SpaceNodePtr below = inLeaf();
    for (std::size_t k = levels.size(); k-- > 0;) {
        SpaceNodePtr positive = fronts[k];
        if (!positive || positive.leaf() != nullptr)
            positive = outLeaf();
        fronts[k].reset();
        below = SpaceNodePtr(new SpacePartition(partitions[k], std::move(below), std::move(positive)));
    }
    return below;
}

SpaceNodePtr buildChain(std::vector<Face> faces, ConvexMeshSplit& strategy)
{
    // A cut piece keeps its face's plane, so the planes hold for the whole
    // build; at hand in one array, the orders and groups need not visit the
    // faces.
    std::vector<Plane> planes(faces.size());
    // Which faces have three corners apart: once only collapsed ones are
    // left behind, the chain ends, as the plain construction makes a leaf of
    // a list of such faces.
    std::vector<std::uint8_t> cornered(faces.size());
    const auto planesIn = [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            planes[i] = faces[i]->plane();
            cornered[i] = faces[i]->isCollapsed() ? 0 : 1;
        }
    };
    forStretches(faces.size(), PRESORT_FACES, planesIn);
    std::size_t withCorners = static_cast<std::size_t>(std::count(cornered.begin(), cornered.end(), 1));
    FaceBoxTree boxes(faces);
    const SamePlaneGroups groups(planes);
    std::vector<Level> levels;
    std::unique_ptr<FacesAhead> ahead;

    std::vector<std::uint8_t> present(faces.size(), 1);
    std::size_t remaining = faces.size();
    ChainPicks picks(planes, present, strategy);
    std::vector<std::uint32_t> near;
    std::vector<Face> retired;
    // Every level's faces in its plane, one level after another; the levels'
    // lists are made from them at the end.
    std::vector<Face> routed;
    std::vector<Face> levelParallel;
    std::vector<Face> levelOpposite;
    // Taken out of the boxes only when a query needs them: with the faces
    // ahead at hand none is made.
    std::vector<std::uint32_t> unboxed;

    const auto take = [&](std::uint32_t i) {
        present[i] = 0;
        --remaining;
        withCorners -= cornered[i];
        if (ahead)
            unboxed.push_back(i);
        else
            boxes.remove(i);
        faces[i].reset();
    };
    while (remaining > 0 && withCorners > 0) {
        bool provenLong = false;
        const std::uint32_t chosen = picks.next(remaining, provenLong);
        // A long chain is worth the lists of faces ahead of each plane.
        if (provenLong && !ahead)
            ahead = std::make_unique<FacesAhead>(faces, planes, present, boxes, groups);
        levelParallel.clear();
        levelOpposite.clear();
        std::unique_ptr<FaceListImpl> inFront;
        const Plane plane = planes[chosen];
        const Vec3 normal = plane.normal();

        // Faces the plane reaches but that lie behind it stay as they are.
        near.clear();
        if (ahead) {
            for (const std::uint32_t i : ahead->of(groups.groupOf(chosen)))
                if (present[i])
                    near.push_back(i);
        } else {
            boxes.collectReaching(plane, BEHIND_LIMIT, near);
        }
        groups.forEachSharing(chosen, [&](std::uint32_t i) {
            if (present[i])
                near.push_back(i);
        });
        std::sort(near.begin(), near.end());
        near.erase(std::unique(near.begin(), near.end()), near.end());

        const auto front = [&]() -> FaceListImpl& {
            if (!inFront)
                inFront = std::make_unique<FaceListImpl>();
            return *inFront;
        };
        const std::uint32_t chosenGroup = groups.groupOf(chosen);
        for (const std::uint32_t i : near) {
            if (groups.groupOf(i) == chosenGroup) {
                // A face carrying the splitter's plane lies in it, as routeFace
                // has it; the face itself need not be read.
                levelParallel.push_back(std::move(faces[i]));
                take(i);
                continue;
            }
            Face behind;
            Face piece;
            switch (routeFace(faces[i], plane, normal, behind, piece)) {
            case ROUTE_NEGATIVE: break;
            case ROUTE_POSITIVE:
                front().add(faces[i]);
                take(i);
                break;
            case ROUTE_PARALLEL:
                levelParallel.push_back(faces[i]);
                take(i);
                break;
            case ROUTE_OPPOSITE:
                levelOpposite.push_back(faces[i]);
                take(i);
                break;
            case ROUTE_CUT:
                // The plain split frees the cut face with its level's list.
                retired.push_back(std::move(faces[i]));
                faces[i] = std::move(behind);
                withCorners -= cornered[i];
                cornered[i] = faces[i]->isCollapsed() ? 0 : 1;
                withCorners += cornered[i];
                front().add(std::move(piece));
                if (ahead) {
                    ahead.reset();
                    for (const std::uint32_t u : unboxed)
                        boxes.remove(u);
                    unboxed.clear();
                }
                break;
            }
        }
        retired.clear();
        levels.push_back(Level{routed.size(), static_cast<std::uint32_t>(levelParallel.size()),
                               static_cast<std::uint32_t>(levelOpposite.size()), std::move(inFront)});
        for (Face& f : levelParallel)
            routed.push_back(std::move(f));
        for (Face& f : levelOpposite)
            routed.push_back(std::move(f));
    }
    return assembleChain(levels, routed, strategy);
}

} // namespace

bool chainIndexable(const FaceListImpl& faces)
{
    for (const Face& f : faces) {
        if (!f->isValid())
            return false;
        const Plane& p = f->plane();
        if (!std::isfinite(p.a) || !std::isfinite(p.b) || !std::isfinite(p.c) || !std::isfinite(p.d))
            return false;
        for (const Vertex& v : f->vertices()) {
            const Vec3& q = v.position();
            if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z))
                return false;
        }
    }
    return true;
}

SpaceNodePtr constructConvex(const FaceListImpl& input, ConvexMeshSplit& strategy)
{
    if (!input.anyUncollapsed())
        return outLeaf();
    if (!chainIndexable(input))
        return constructByScan(input, strategy, 0);
    return buildChain(std::vector<Face>(input.begin(), input.end()), strategy);
}

SpaceNodePtr constructConvexTaking(std::unique_ptr<FaceListImpl> input, ConvexMeshSplit& strategy)
{
    std::vector<Face> faces(input->begin(), input->end());
    input.reset(); // the list's handles go with it, as the plain split lets them go
    return buildChain(std::move(faces), strategy);
}

} // namespace SpaceTree
