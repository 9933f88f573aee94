// The four-way split of a face list by a plane, and the partition of a tree
// node: its plane with the faces lying in it. Every face that straddles the
// plane is cut and its pieces go behind and in front; a face that cannot be
// cut goes by the majority of its vertices (by its farthest vertex when they
// are even), and a face lying in the plane goes to the parallel or the
// opposite list by the direction of its normal. A partition is cut by another
// plane by splitting its two lists the same way; that plane may not be the
// partition's own, and a degenerate face found lying in it goes to the side
// its corners lean to. A long list is split in blocks on the pool's threads
// and the blocks' lists are joined in order, so the four lists come out as
// the loop over the whole list makes them.

#include "face/partition.h"

#include <cmath>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "util/assertion.h"
#include "util/parallelwork.h"

namespace {

// Lists this long are split in blocks of BLOCK_FACES on several threads; a
// tree construction splits its remaining faces at every level.
constexpr std::size_t PARALLEL_SPLIT_FACES = 8192;
constexpr std::size_t BLOCK_FACES = 2048;
constexpr long PREFETCH_AHEAD = 8;

// The loop of both splits; `keep` hands on a face that goes whole into one
// of the lists, copying or moving its handle.
template <class Source, class Keep>
int splitFaces(Source& source, const Plane& plane, FaceListImpl& negative, FaceListImpl& positive,
               FaceListImpl& parallel, FaceListImpl& opposite, Keep&& keep)
{
    const Vec3 normal = plane.normal();
    int cut = 0;
    const auto end = source.end();
    for (auto it = source.begin(); it != end; ++it) {
        // The faces lie anywhere in memory and the loop reads little of
        // each: fetching a few ahead keeps it from waiting on every one.
        if (end - it > PREFETCH_AHEAD) {
            const char* ahead = reinterpret_cast<const char*>((it + PREFETCH_AHEAD)->get());
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 63);
        }
        auto& f = *it;
        Face behind;
        Face inFront;
        switch (routeFace(f, plane, normal, behind, inFront)) {
        case ROUTE_CUT:
            negative.add(std::move(behind));
            positive.add(std::move(inFront));
            ++cut;
            break;
        case ROUTE_NEGATIVE:
            keep(negative, f);
            break;
        case ROUTE_POSITIVE:
            keep(positive, f);
            break;
        case ROUTE_PARALLEL:
            keep(parallel, f);
            break;
        case ROUTE_OPPOSITE:
            keep(opposite, f);
            break;
        }
    }
    return cut;
}

// The side of the plane the vertex farthest from it is on; the first such
// vertex on a tie.
math::Sign farthestSide(const FaceImpl& f, const Plane& plane)
{
    double farthest = 0.0;
    for (const Vertex& v : f.vertices()) {
        const double d = plane.distance(v.position());
        if (std::fabs(d) > std::fabs(farthest))
            farthest = d;
    }
    return farthest < 0.0 ? math::NEGATIVE : math::POSITIVE;
}

// A partition reads its plane from the first face of its parallel list, or
// of its opposite list when that is all it has. A face that lies in the plane
// only within the tolerance, with a plane of its own (a sliver cut off
// another surface), can be left first by a cut; the partition would then take
// its plane, tilted or even turned round. Such a face takes the expected plane.
FaceList withLeadingPlane(const FaceList& list, const Plane& expected)
{
    if (!list.hasFaces() || list->front()->plane() == expected)
        return list;
    FaceList out = FaceList::make();
    FaceListImpl& faces = out.edit();
    faces.reserve(list->size());
    Face first = list->front();
    first.detach().setPlane(expected);
    faces.add(std::move(first));
    for (std::size_t i = 1; i < list->size(); ++i)
        faces.add((*list)[i]);
    return out;
}

// splitFaces over blocks of the source at once, the blocks' lists appended in
// block order.
template <class Source, class Keep>
int splitFacesInBlocks(Source& source, const Plane& plane, FaceListImpl& negative, FaceListImpl& positive,
                       FaceListImpl& parallel, FaceListImpl& opposite, Keep&& keep)
{
    struct Block {
        FaceListImpl lists[4];
        int cut = 0;
    };
    const std::size_t n = source.size();
    std::vector<Block> blocks((n + BLOCK_FACES - 1) / BLOCK_FACES);
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, blocks.size(), 1),
                      [&](const tbb::blocked_range<std::size_t>& range) {
                          for (std::size_t b = range.begin(); b != range.end(); ++b) {
                              const std::size_t begin = b * BLOCK_FACES;
                              const std::size_t end = std::min(n, begin + BLOCK_FACES);
                              struct Span {
                                  decltype(source.begin()) first, last;
                                  auto begin() const { return first; }
                                  auto end() const { return last; }
                              } span{source.begin() + begin, source.begin() + end};
                              Block& block = blocks[b];
                              block.cut = splitFaces(span, plane, block.lists[0], block.lists[1], block.lists[2],
                                                     block.lists[3], keep);
                          }
                      });
    throwIfCancelled();
    FaceListImpl* outputs[4] = {&negative, &positive, &parallel, &opposite};
    int cut = 0;
    for (int k = 0; k < 4; ++k) {
        std::size_t total = 0;
        for (const Block& block : blocks)
            total += block.lists[k].size();
        outputs[k]->reserve(total);
    }
    for (Block& block : blocks) {
        cut += block.cut;
        for (int k = 0; k < 4; ++k)
            outputs[k]->takeAll(block.lists[k]);
    }
    return cut;
}

template <class Source, class Keep>
int splitAll(Source& source, const Plane& plane, FaceListImpl& negative, FaceListImpl& positive,
             FaceListImpl& parallel, FaceListImpl& opposite, Keep&& keep)
{
    if (source.size() >= PARALLEL_SPLIT_FACES && parallelWorkAllowed())
        return splitFacesInBlocks(source, plane, negative, positive, parallel, opposite, keep);
    return splitFaces(source, plane, negative, positive, parallel, opposite, keep);
}

} // namespace

int FaceListImpl::splitByPlane(const Plane& plane, FaceListImpl& negative, FaceListImpl& positive,
                               FaceListImpl& parallel, FaceListImpl& opposite) const
{
    // An output that is this very list is cleared below, so read from a copy
    // of the handles then.
    std::vector<Face> aside;
    const std::vector<Face>* source = &faces_;
    if (&negative == this || &positive == this || &parallel == this || &opposite == this) {
        aside = faces_;
        source = &aside;
    }
    negative.clear();
    positive.clear();
    parallel.clear();
    opposite.clear();
    return splitAll(*source, plane, negative, positive, parallel, opposite,
                    [](FaceListImpl& to, const Face& f) { to.add(f); });
}

int FaceListImpl::splitByPlaneTaking(const Plane& plane, FaceListImpl& negative, FaceListImpl& positive,
                                     FaceListImpl& parallel, FaceListImpl& opposite)
{
    FF_ASSERT(refcount_.unshared(), "FaceListImpl::splitByPlaneTaking() : list is shared");
    negative.clear();
    positive.clear();
    parallel.clear();
    opposite.clear();
    return splitAll(faces_, plane, negative, positive, parallel, opposite,
                    [](FaceListImpl& to, Face& f) { to.add(std::move(f)); });
}

FaceRoute routeFace(const Face& f, const Plane& plane, const Vec3& normal, Face& behind, Face& inFront)
{
    // A face that carries the splitting plane itself lies in it, even where
    // float rounding of large coordinates puts a vertex past the tolerance;
    // cutting it would lose the splitter from its own node.
    const Plane& own = f->plane();
    if (own.a == plane.a && own.b == plane.b && own.c == plane.c && own.d == plane.d)
        return ROUTE_PARALLEL;
    // Only a face with vertices on both sides can be cut.
    math::Sign side = math::ZERO;
    Face first;
    Face second;
    const Classification c = f->classify(plane);
    // Without vertices on both sides the majority is the classification.
    if (c == CLASS_NEGATIVE)
        return ROUTE_NEGATIVE;
    if (c == CLASS_POSITIVE)
        return ROUTE_POSITIVE;
    if (c == CLASS_SPANNING)
        second = f->split(plane, side, first);
    if (second) {
        if (side == math::NEGATIVE) {
            behind = std::move(first);
            inFront = std::move(second);
        } else {
            behind = std::move(second);
            inFront = std::move(first);
        }
        return ROUTE_CUT;
    }
    switch (f->planeside(plane)) {
    case math::NEGATIVE:
        return ROUTE_NEGATIVE;
    case math::POSITIVE:
        return ROUTE_POSITIVE;
    default:
        // As many vertices on each side of a face that crosses the plane but
        // could not be cut (a piece would be degenerate): it does not lie in
        // the plane, and in a node's lists its own plane would stand in for
        // the node's. It goes whole to the side of its farthest vertex.
        if (c == CLASS_SPANNING)
            return farthestSide(*f, plane) == math::NEGATIVE ? ROUTE_NEGATIVE : ROUTE_POSITIVE;
        return f->plane().normal() == normal ? ROUTE_PARALLEL : ROUTE_OPPOSITE;
    }
}

PartitionSide swappedSide(PartitionSide side)
{
    switch (side) {
    case PART_NEGATIVE:
        return PART_POSITIVE;
    case PART_POSITIVE:
        return PART_NEGATIVE;
    case PART_SAME:
        return PART_OPPOSITE;
    case PART_OPPOSITE:
        return PART_SAME;
    default:
        return side;
    }
}

PartitionSide classifyFaces(const Plane& plane, const FaceListImpl& list)
{
    if (list.empty())
        return PART_EMPTY;
    Plane opposite;
    bool haveOpposite = false;
    bool negative = false;
    bool nonNegative = false;
    for (const Face& f : list) {
        if (f->plane() == plane)
            return PART_SAME;
        if (!haveOpposite) {
            opposite = plane.opposite();
            haveOpposite = true;
        }
        if (f->plane() == opposite)
            return PART_OPPOSITE;
        bool crossing = false;
        const math::Sign side = f->sideUnlessCrossing(plane, crossing);
        if (crossing)
            return PART_SPANNING;
        if (side == math::NEGATIVE)
            negative = true;
        else
            nonNegative = true;
    }
    if (negative && nonNegative)
        return PART_SPANNING;
    return negative ? PART_NEGATIVE : PART_POSITIVE;
}

PartitionSide classifyFaces(const Plane& plane, const FaceList& list)
{
    return list ? classifyFaces(plane, *list) : PART_EMPTY;
}

void partitionFaces(const FaceList& list, const Plane& plane, Partition& negative,
                    Partition& positive, bool intoParallel)
{
    if (!list.hasFaces())
        return;
    FaceList neg = FaceList::make();
    FaceList pos = FaceList::make();
    FaceListImpl sdiscard;
    FaceListImpl odiscard;
    list->splitByPlane(plane, neg.edit(), pos.edit(), sdiscard, odiscard);
    // A face of another plane found lying in this one is degenerate: a sliver
    // along the planes' crossing line, or a face whose corners rounded onto
    // one point, which lies in every plane through it. It is kept, on the side
    // its corners lean to.
    for (const FaceListImpl* inPlane : {&sdiscard, &odiscard}) {
        for (const Face& f : *inPlane) {
            double lean = 0.0;
            for (const Vertex& v : f->vertices())
                lean += plane.distance(v.position());
            (lean < 0.0 ? neg : pos).edit().add(f);
        }
    }
    if (intoParallel) {
        negative.setParallel(std::move(neg));
        positive.setParallel(std::move(pos));
    } else {
        negative.setOpposite(std::move(neg));
        positive.setOpposite(std::move(pos));
    }
}

Plane Partition::plane() const
{
    if (parallel_.hasFaces()) {
        const Plane& p = parallel_->plane();
        plane_.refresh(p);
        return p;
    }
    if (opposite_.hasFaces()) {
        const Plane p = opposite_->plane().opposite();
        plane_.refresh(p);
        return p;
    }
    return plane_.load();
}

PartitionSide Partition::classify(const Plane& q) const
{
    const Plane r = plane();
    if (r == q)
        return PART_SAME;
    if (r == q.opposite())
        return PART_OPPOSITE;
    if (parallel_.hasFaces()) {
        const PartitionSide side = classifyFaces(q, *parallel_);
        if (side == PART_SPANNING || !opposite_.hasFaces())
            return side;
        return classifyFaces(q, *opposite_) == PART_SPANNING ? PART_SPANNING : side;
    }
    if (opposite_.hasFaces())
        return swappedSide(classifyFaces(q, *opposite_));
    return PART_EMPTY;
}

PartitionRelation Partition::relate(const Partition& other) const
{
    const PartitionSide a = other.classify(plane());
    if (a == PART_SAME)
        return REL_SAME;
    if (a == PART_OPPOSITE)
        return REL_OPPOSITE;
    if (a == PART_SPANNING)
        return REL_CROSSING;
    const PartitionSide b = classify(other.plane());
    if (b == PART_SPANNING || b == PART_EMPTY || a == PART_EMPTY)
        return REL_CROSSING;
    if (a == PART_NEGATIVE)
        return b == PART_POSITIVE ? REL_NEGATIVE_POSITIVE : REL_NEGATIVE_NEGATIVE;
    return b == PART_POSITIVE ? REL_POSITIVE_POSITIVE : REL_POSITIVE_NEGATIVE;
}

void Partition::split(const Plane& q, Partition& negative, Partition& positive) const
{
    // Local copies: the targets may be this partition, or q one of their planes.
    const Plane cut = q;
    const Plane own = plane();
    const FaceList parallel = parallel_;
    const FaceList opposite = opposite_;
    negative.setPlane(own);
    positive.setPlane(own);
    if (!parallel.hasFaces() && !opposite.hasFaces())
        return;
    FF_ASSERT(!(cut == own) && !(cut == own.opposite()), "sdiscard & odiscard should be empty");
    partitionFaces(parallel, cut, negative, positive, true);
    partitionFaces(opposite, cut, negative, positive, false);
    for (Partition* target : {&negative, &positive}) {
        if (target->parallel_.hasFaces())
            target->parallel_ = withLeadingPlane(target->parallel_, own);
        else
            target->opposite_ = withLeadingPlane(target->opposite_, own.opposite());
    }
}

void Partition::splitMutual(const Partition& other, Partition& thisNegative,
                            Partition& thisPositive, Partition& otherNegative,
                            Partition& otherPositive) const
{
    const Plane own = plane();
    other.split(own, otherNegative, otherPositive);
    const Plane others = other.plane();
    split(others, thisNegative, thisPositive);
}
