// Removing faces by a tree: a list is pushed down the tree, cut by the planes
// it spans, and the parts that reach a cell of the kind asked for are dropped
// (kind -1: inside cells, kind +1: outside cells). A face lying in a node's
// plane is on the boundary between the node's two sides; it is judged just in
// front of itself or just behind itself, as its CoplanarRule says, and so goes
// on into the child on that side. Whether the plane's normal agrees with the
// face's decides which child that is.
#include <cmath>
#include <memory>
#include <vector>

#include "math/boxplane.h"
#include "space/spaceleaf.h"
#include "space/spacepartition.h"
#include "space/treepartition.h"
#include "util/debugswitches.h"

namespace {

// -1 or +1 when every face lies on that side of the plane (touching it at
// most), 0 when some face spans it or lies in it, or faces lie on both sides.
int oneSide(const FaceListImpl& faces, const Plane& plane)
{
    int side = 0;
    for (const Face& f : faces) {
        const Classification c = f->classify(plane);
        const int s = c == CLASS_POSITIVE ? 1 : c == CLASS_NEGATIVE ? -1 : 0;
        if (s == 0 || (side != 0 && s != side))
            return 0;
        side = s;
    }
    return side;
}

// The box of the list's vertices; an empty box when a face has no vertex
// (such a face is coplanar with every plane) or a coordinate is NaN (a box
// leaves it out, the vertex tests do not), so that no box decides then.
Bounds boxIfEveryFaceHasVertices(const FaceListImpl& faces)
{
    Bounds box;
    for (const Face& f : faces) {
        if (f->vertexCount() == 0)
            return Bounds();
        for (const Vertex& v : f->vertices()) {
            if (std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z))
                return Bounds();
            box.add(v.position());
        }
    }
    return box;
}

void judge(const FaceListImpl& inPlane, bool facingOtherWay, const CoplanarRule& rule,
           FaceListImpl& behind, FaceListImpl& front)
{
    for (const Face& f : inPlane) {
        const bool second = f->faceid() == FACEID_SPLIT_TREE;
        (rule.sideFor(second, facingOtherWay) < 0 ? behind : front).add(f);
    }
}

} // namespace

// The walk keeps its own stack: a list cut by many planes of a deep tree
// would otherwise recurse as deep as the tree and copy its growing survivors
// at every level. The survivors come out in the order of the tree (behind
// before in front), and a subtree that removes nothing hands back its list
// as it came, uncut.
bool SpacePartition::removeFaces(FaceListImpl& faces, int kind, const CoplanarRule& rule) const
{
    if (faces.empty())
        return false;

    struct Item {
        const ISpaceNode* node = nullptr; // null: the end of a subtree's walk
        int side = 0;                      // which child node is, for leaves
        std::unique_ptr<FaceListImpl> list; // the faces, owned, or null for the input
        std::size_t start = 0;             // end items: where the subtree's survivors begin
        long removalsBefore = 0;
    };
    std::vector<Face> survivors;
    long removals = 0;
    std::vector<Item> stack;
    stack.push_back(Item{this, 0, nullptr, 0, 0});

    while (!stack.empty()) {
        Item item = std::move(stack.back());
        stack.pop_back();
        const FaceListImpl& list = item.list ? *item.list : faces;
        if (item.node == nullptr) {
            if (removals == item.removalsBefore) {
                survivors.resize(item.start);
                survivors.insert(survivors.end(), list.begin(), list.end());
            }
            continue;
        }
        if (list.empty())
            continue;

        const ISpaceNode* node = item.node;
        int side = item.side;
        // A list on one side of a node goes on to that child alone. Down a
        // long chain of planes that pass far from the list, its box settles
        // most of them.
        const Bounds box = boxIfEveryFaceHasVertices(list);
        while (debug::classifyBeforeSplit && node->asPartition() != nullptr) {
            const SpacePartition* p = node->asPartition();
            int s = math::clearSide(box, p->plane());
            if (s == 0)
                s = oneSide(list, p->plane());
            if (s == 0)
                break;
            node = (s < 0 ? p->negative : p->positive).get();
            side = s;
        }
        const SpacePartition* p = node->asPartition();
        if (p == nullptr) {
            bool removed = false;
            if (debug::useLeafTypeInRemoval) {
                const SpaceLeaf* leaf = node->asLeaf();
                removed = (kind == SpaceLeaf::IN && leaf->isIn()) ||
                          (kind == SpaceLeaf::OUT && leaf->isOut());
            } else {
                // A leaf is taken to be the kind its side implies: inside
                // behind, outside in front.
                removed = side == kind;
            }
            if (removed)
                ++removals;
            else
                survivors.insert(survivors.end(), list.begin(), list.end());
            continue;
        }

        auto behind = std::make_unique<FaceListImpl>();
        auto front = std::make_unique<FaceListImpl>();
        FaceListImpl same, opposite;
        list.splitByPlane(p->plane(), *behind, *front, same, opposite);
        judge(same, false, rule, *behind, *front);
        judge(opposite, true, rule, *behind, *front);
        const std::size_t start = survivors.size();
        stack.push_back(Item{nullptr, 0, std::move(item.list), start, removals});
        stack.push_back(Item{p->positive.get(), 1, std::move(front), 0, 0});
        stack.push_back(Item{p->negative.get(), -1, std::move(behind), 0, 0});
    }

    if (removals == 0)
        return false;
    faces.clear();
    for (Face& f : survivors)
        if (f->isValid())
            faces.add(std::move(f));
    return true;
}
