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
// Faces in front of a plane (which a convex list has only through rounding)
// are gathered per level and built afterwards, deepest level first, which is
// the order in which the plain recursion gets to them.
#include "space/convexchain.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <tuple>

#include <tbb/parallel_for.h>

#include "face/faceboxtree.h"
#include "face/partition.h"
#include "math/boxplane.h"
#include "space/spaceleaf.h"
#include "space/spacepartition.h"
#include "space/spacetree.h"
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
    explicit SamePlaneGroups(const std::vector<Face>& faces) : groupOf_(faces.size())
    {
        using Key = std::tuple<float, float, float, float>;
        const auto key = [&](std::uint32_t i) {
            const Plane& p = faces[i]->plane();
            return Key(p.a + 0.0f, p.b + 0.0f, p.c + 0.0f, p.d + 0.0f);
        };
        std::vector<std::uint32_t> order(faces.size());
        for (std::uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&](std::uint32_t u, std::uint32_t v) {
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

    // Every face with the plane of face i, i included, in list order.
    template <class F>
    void forEachSharing(std::uint32_t i, F&& f) const
    {
        const std::uint32_t g = groupOf_[i];
        for (std::uint32_t k = starts_[g]; k < starts_[g + 1]; ++k)
            f(members_[k]);
    }

private:
    std::vector<std::uint32_t> groupOf_;
    std::vector<std::uint32_t> members_;
    std::vector<std::uint32_t> starts_;
};

// Per direction of the strategy, the faces in the order of their alignment
// with it. The order is made as far as the calls read it: a heap holds the
// faces not yet placed, and the first call of a direction costs one pass over
// the list. A long chain reads every direction far down, and then the rest of
// each order is sorted at once (on all cores for all directions); a list that
// is not convex sends most faces in front within a few levels, and then most
// of each order is never needed.
class AlignmentIndex {
public:
    AlignmentIndex(const std::vector<Face>& faces, const std::vector<std::uint8_t>& present)
        : faces_(faces), present_(present), orders_(DIRECTION_SLOTS)
    {}

    // Starts every direction's order at once, on all cores.
    void startAll(const ConvexMeshSplit& strategy)
    {
        tbb::parallel_for(0, DIRECTION_SLOTS, [&](int slot) {
            Order& o = orders_[static_cast<std::size_t>(slot)];
            if (!o.started)
                start(o, strategy.direction(slot));
        });
    }

    // Sorts what is left of every direction's order, on all cores.
    void sortAll(const ConvexMeshSplit& strategy)
    {
        tbb::parallel_for(0, DIRECTION_SLOTS, [&](int slot) {
            Order& o = orders_[static_cast<std::size_t>(slot)];
            // The slot's direction is that of any call whose number has this remainder.
            if (!o.started)
                start(o, strategy.direction(slot));
            sortRest(o);
        });
    }

    // The index of the face whose plane the strategy's call with direction d
    // (slot `slot` of the cycle) returns, or -1 when no face is present.
    std::int64_t pick(int slot, const Vec3& d)
    {
        Order& o = orders_[static_cast<std::size_t>(slot)];
        if (!o.started)
            start(o, d);
        const std::vector<std::uint32_t>& s = o.sorted;
        std::size_t& front = o.front;
        while (reach(o, front) && !present_[s[front]])
            ++front;

        run_.clear();
        std::size_t last = front;
        for (std::size_t k = front; reach(o, k);) {
            const std::uint32_t i = s[k];
            run_.push_back(i);
            last = k;
            std::size_t next = k + 1;
            while (reach(o, next) && !present_[s[next]])
                ++next;
            if (!reach(o, next))
                break;
            const float l = alignment(d, i);
            const float beyond = alignment(d, s[next]);
            if (!ConvexMeshSplit::settles(beyond) && ConvexMeshSplit::improves(l, beyond))
                break;
            k = next;
        }
        compact(o, last);

        std::sort(run_.begin(), run_.end());
        float best = 1000.0f;
        std::int64_t result = -1;
        for (const std::uint32_t i : run_) {
            const float l = alignment(d, i);
            if (ConvexMeshSplit::improves(l, best)) {
                best = l;
                result = i;
            }
            if (ConvexMeshSplit::settles(l))
                break;
        }
        return result;
    }

private:
    struct Order {
        bool started = false;
        std::vector<std::uint32_t> sorted; // the order as far as it is made
        std::vector<std::uint64_t> rest;   // a min-heap of the keys not yet placed
        std::size_t front = 0;
        std::size_t sortAt = 0; // placing this many by the heap sorts the rest
    };

    float alignment(const Vec3& d, std::uint32_t i) const
    {
        return ConvexMeshSplit::alignment(d, faces_[i]->plane());
    }

    // Alignments are finite and never negative, so their bits order as
    // they do; the face index below them breaks ties.
    void start(Order& o, const Vec3& d) const
    {
        o.started = true;
        o.rest.reserve(faces_.size());
        for (std::uint32_t i = 0; i < faces_.size(); ++i)
            if (present_[i])
                o.rest.push_back(
                    static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(alignment(d, i))) << 32 | i);
        std::make_heap(o.rest.begin(), o.rest.end(), std::greater<>());
        o.sortAt = o.rest.size() / 8;
    }

    // Every key left is at least the last one placed, so the sorted rest
    // continues the order.
    static void sortRest(Order& o)
    {
        std::sort(o.rest.begin(), o.rest.end());
        o.sorted.reserve(o.sorted.size() + o.rest.size());
        for (const std::uint64_t k : o.rest)
            o.sorted.push_back(static_cast<std::uint32_t>(k));
        o.rest.clear();
        o.rest.shrink_to_fit();
    }

    // Whether the order has a place k, making it if need be.
    static bool reach(Order& o, std::size_t k)
    {
        while (o.sorted.size() <= k && !o.rest.empty()) {
            if (o.sorted.size() >= o.sortAt) {
                sortRest(o);
                break;
            }
            std::pop_heap(o.rest.begin(), o.rest.end(), std::greater<>());
            o.sorted.push_back(static_cast<std::uint32_t>(o.rest.back()));
            o.rest.pop_back();
        }
        return k < o.sorted.size();
    }

    // Removed entries between front and last are passed over by every later
    // call; moving the present ones up against last drops them for good.
    void compact(Order& o, std::size_t last) const
    {
        std::vector<std::uint32_t>& s = o.sorted;
        std::size_t& front = o.front;
        if (last <= front + 8)
            return;
        std::size_t write = last + 1;
        for (std::size_t k = last + 1; k-- > front;)
            if (present_[s[k]])
                s[--write] = s[k];
        front = write;
    }

    const std::vector<Face>& faces_;
    const std::vector<std::uint8_t>& present_;
    std::vector<Order> orders_;
    std::vector<std::uint32_t> run_;
};

struct Level {
    Partition partition;
    std::unique_ptr<FaceListImpl> inFront;
};

} // namespace

namespace SpaceTree {

namespace {

SpaceNodePtr buildChain(std::vector<Face> faces, ConvexMeshSplit& strategy)
{
    std::vector<std::uint8_t> present(faces.size(), 1);
    std::size_t remaining = faces.size();
    FaceBoxTree boxes(faces);
    const SamePlaneGroups groups(faces);
    AlignmentIndex index(faces, present);
    // A chain still long after a few levels will read every direction's
    // order, and one still long after a whole cycle will read them far down:
    // then the orders are made on all cores. A list that is not convex
    // sends most faces in front within a few levels.
    const bool presort = faces.size() >= PRESORT_FACES && parallelWorkAllowed();
    std::size_t level = 0;

    std::vector<Level> levels;
    std::vector<std::uint32_t> near;
    std::vector<Face> retired;
    const auto take = [&](std::uint32_t i) {
        present[i] = 0;
        --remaining;
        boxes.remove(i);
        faces[i].reset();
    };
    while (remaining > 0) {
        ++level;
        if (presort && level == STARTING_LEVELS && remaining >= faces.size() / 4 * 3)
            index.startAll(strategy);
        if (presort && level == DIRECTION_SLOTS && remaining >= faces.size() / 2)
            index.sortAll(strategy);
        const int slot = strategy.callCount() % DIRECTION_SLOTS;
        const Vec3 d = strategy.nextDirection();
        const std::int64_t chosen = index.pick(slot, d);
        const Plane plane = faces[static_cast<std::size_t>(chosen)]->plane();
        const Vec3 normal = plane.normal();

        near.clear();
        boxes.collectReaching(plane, BEHIND_LIMIT, near);
        groups.forEachSharing(static_cast<std::uint32_t>(chosen), [&](std::uint32_t i) {
            if (present[i])
                near.push_back(i);
        });
        std::sort(near.begin(), near.end());
        near.erase(std::unique(near.begin(), near.end()), near.end());

        FaceList parallel = FaceList::make();
        FaceList opposite = FaceList::make();
        auto inFront = std::make_unique<FaceListImpl>();
        for (const std::uint32_t i : near) {
            Face behind;
            Face ahead;
            switch (routeFace(faces[i], plane, normal, behind, ahead)) {
            case ROUTE_NEGATIVE: break;
            case ROUTE_POSITIVE:
                inFront->add(faces[i]);
                take(i);
                break;
            case ROUTE_PARALLEL:
                parallel.edit().add(faces[i]);
                take(i);
                break;
            case ROUTE_OPPOSITE:
                opposite.edit().add(faces[i]);
                take(i);
                break;
            case ROUTE_CUT:
                // The plain split frees the cut face with its level's list.
                retired.push_back(std::move(faces[i]));
                faces[i] = std::move(behind);
                inFront->add(std::move(ahead));
                break;
            }
        }
        retired.clear();
        if (!parallel->anyValid())
            throw std::runtime_error("SpaceTree::construct() : !s->valid()");
        levels.push_back(
            Level{Partition(Plane(), std::move(parallel), std::move(opposite)), std::move(inFront)});
        levels.back().partition.plane(); // the stored plane becomes the first parallel face's
    }

    // Each front is handed over whole, as the plain recursion hands over its
    // lists, and may be no chain at all.
    std::vector<SpaceNodePtr> fronts(levels.size());
    for (std::size_t k = levels.size(); k-- > 0;) {
        if (levels[k].inFront->anyValid())
            fronts[k] = constructTaking(std::move(levels[k].inFront), strategy, 0);
        levels[k].inFront.reset();
    }
    SpaceNodePtr below = inLeaf();
    for (std::size_t k = levels.size(); k-- > 0;) {
        SpaceNodePtr positive = fronts[k];
        if (!positive || positive.leaf() != nullptr)
            positive = outLeaf();
        fronts[k].reset();
        below = SpaceNodePtr(new SpacePartition(levels[k].partition, std::move(below), std::move(positive)));
    }
    return below;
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
    if (!input.anyValid())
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
