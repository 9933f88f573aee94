// Sorting by an expression. A union sends the faces through its parts in
// turn, and what one part finds inside stays inside; an intersection does
// the same with what lies outside; a difference sorts by its first part and
// then takes what the others find inside as outside; a complement swaps the
// answers. Faces whose box stays clear of a bounded expression's box skip the
// trees: they lie where all far points lie. A union of many bounded parts is
// grouped into halves by place, round after round, so that a list meets only
// the parts near it instead of every part in turn.
#include "evaluation/solidexpression.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "evaluation/treesorting.h"
#include "space/spaceleaf.h"
#include "space/spacetree.h"

namespace {

// Wider than any tolerance of the vertex tests, so that a face touching a
// tree's faces is always sorted by the tree.
Bounds grown(const Bounds& b)
{
    if (b.isEmpty())
        return b;
    float reach = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
        reach = std::max({reach, std::fabs(b.min[axis]), std::fabs(b.max[axis])});
    const float margin = 1e-3f + 1e-5f * reach;
    Bounds g = b;
    g.min = g.min - Vec3(margin, margin, margin);
    g.max = g.max + Vec3(margin, margin, margin);
    return g;
}

bool overlaps(const Bounds& a, const Bounds& b)
{
    // A NaN coordinate compares false and keeps the face near.
    return !(a.max.x < b.min.x || a.min.x > b.max.x || a.max.y < b.min.y || a.min.y > b.max.y ||
             a.max.z < b.min.z || a.min.z > b.max.z);
}

void append(FaceListImpl& to, FaceListImpl& from)
{
    if (to.empty())
        to = std::move(from);
    else
        to.takeAll(from);
    from.clear();
}

} // namespace

SolidExpression::SolidExpression(Kind kind, SpaceNodePtr tree, std::vector<SolidPtr> parts)
    : kind_(kind), tree_(std::move(tree)), parts_(std::move(parts))
{
}

SolidPtr SolidExpression::leaf(SpaceNodePtr tree, bool bounded)
{
    auto e = std::make_shared<SolidExpression>(LEAF, std::move(tree), std::vector<SolidPtr>());
    if (const SpaceLeaf* l = e->tree_.leaf()) {
        // All space or none: every point is far.
        e->boxed_ = true;
        e->farInside_ = l->isIn();
    } else if (bounded) {
        e->box_ = grown(e->tree_->bounds());
        e->boxed_ = !e->box_.isEmpty();
    }
    return e;
}

SolidPtr SolidExpression::combine(Kind kind, std::vector<SolidPtr> parts)
{
    if (kind == LEAF || parts.empty() || (kind == COMPLEMENT && parts.size() != 1))
        throw std::logic_error("SolidExpression::combine(): unsupported operands");
    if (kind == UNION && parts.size() > GROUP_SIZE && std::all_of(parts.begin(), parts.end(), [](const SolidPtr& p) {
            return p->boxed_ && !p->box_.isEmpty() && !p->farInside_;
        }))
        return grouped(std::move(parts));
    auto e = std::make_shared<SolidExpression>(kind, SpaceNodePtr(), std::move(parts));
    e->boxed_ = true;
    bool far = kind == INTERSECTION || kind == DIFFERENCE;
    for (std::size_t i = 0; i < e->parts_.size(); ++i) {
        const SolidExpression& p = *e->parts_[i];
        e->boxed_ = e->boxed_ && p.boxed_;
        e->box_.add(p.box_);
        switch (kind) {
        case UNION: far = far || p.farInside_; break;
        case INTERSECTION: far = far && p.farInside_; break;
        case DIFFERENCE: far = far && (i == 0 ? p.farInside_ : !p.farInside_); break;
        default: far = !p.farInside_; break;
        }
    }
    e->farInside_ = far;
    return e;
}

SolidPtr SolidExpression::grouped(std::vector<SolidPtr> parts)
{
    // Halves at the median of the boxes' centres along the axis where they
    // spread most; equal centres keep their order, so the grouping is fixed.
    std::vector<Vec3> centres(parts.size());
    Bounds spread;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Bounds& b = parts[i]->box_;
        centres[i] = (b.min + b.max) * 0.5f;
        spread.add(centres[i]);
    }
    const int axis = spread.longestSide();
    std::vector<std::size_t> order(parts.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t u, std::size_t v) { return centres[u][axis] < centres[v][axis]; });
    const std::size_t half = parts.size() / 2;
    std::vector<SolidPtr> first;
    std::vector<SolidPtr> second;
    for (std::size_t k = 0; k < order.size(); ++k)
        (k < half ? first : second).push_back(std::move(parts[order[k]]));
    return combine(UNION, {combine(UNION, std::move(first)), combine(UNION, std::move(second))});
}

SolidPtr SolidExpression::transformed(const MatrixPair& m) const
{
    if (kind_ == LEAF) {
        SpaceNodePtr t = tree_;
        SpaceTree::transform(t, m);
        return leaf(std::move(t), boxed_);
    }
    std::vector<SolidPtr> parts;
    parts.reserve(parts_.size());
    for (const SolidPtr& p : parts_)
        parts.push_back(p->transformed(m));
    return combine(kind_, std::move(parts));
}

int SolidExpression::settles(const Bounds& b) const
{
    // A list whose faces have no finite corner has an empty box and settles nothing.
    if (!boxed_ || b.isEmpty() || (!box_.isEmpty() && overlaps(b, box_)))
        return 0;
    return farInside_ ? -1 : 1;
}

void SolidExpression::sort(const FaceListImpl& faces, int look, FaceListImpl& inside, FaceListImpl& outside) const
{
    sort(faces, faces.bounds(), look, inside, outside);
}

void SolidExpression::sort(const FaceListImpl& faces, const Bounds& all, int look, FaceListImpl& inside,
                           FaceListImpl& outside) const
{
    if (faces.empty())
        return;
    if (!boxed_) {
        sortParts(faces, look, inside, outside);
        return;
    }
    FaceListImpl& far = farInside_ ? inside : outside;
    // Most lists that come by lie wholly clear of the box, or wholly in it.
    if (settles(all) != 0) {
        far.appendValid(faces);
        return;
    }
    if (all.min.x >= box_.min.x && all.min.y >= box_.min.y && all.min.z >= box_.min.z &&
        all.max.x <= box_.max.x && all.max.y <= box_.max.y && all.max.z <= box_.max.z) {
        sortParts(faces, look, inside, outside);
        return;
    }
    FaceListImpl near;
    for (const Face& f : faces)
        (overlaps(f->bounds(), box_) ? near : far).add(f);
    sortParts(near, look, inside, outside);
}

void SolidExpression::sortParts(const FaceListImpl& faces, int look, FaceListImpl& inside,
                                FaceListImpl& outside) const
{
    if (faces.empty())
        return;
    if (kind_ == LEAF) {
        sortByTree(tree_, faces, look, inside, outside);
        return;
    }
    if (kind_ == COMPLEMENT) {
        parts_[0]->sort(faces, look, outside, inside);
        return;
    }
    // What a part finds on one side is settled (inside a union, outside an
    // intersection, outside a difference where its first part finds it
    // outside or another part inside); the rest goes on to the next part.
    FaceListImpl& settled = kind_ == UNION ? inside : outside;
    FaceListImpl rest(faces);
    Bounds restBox = rest.bounds();
    for (std::size_t i = 0; i < parts_.size() && !rest.empty(); ++i) {
        const bool restInside = kind_ == INTERSECTION || (kind_ == DIFFERENCE && i == 0);
        // A part whose box the list does not reach answers for the whole
        // list at once; a group of thousands of parts asks each only that.
        if (const int s = parts_[i]->settles(restBox); s != 0) {
            if ((s < 0) != restInside) {
                settled.appendValid(rest);
                rest.clear();
            }
            continue;
        }
        FaceListImpl in;
        FaceListImpl out;
        parts_[i]->sort(rest, restBox, look, in, out);
        append(settled, restInside ? out : in);
        rest = std::move(restInside ? in : out);
        restBox = rest.bounds();
    }
    append(kind_ == UNION ? outside : inside, rest);
}
