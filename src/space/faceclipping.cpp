// Removing faces by a tree: a list is pushed down the tree, cut by the planes
// it spans, and the parts that reach a cell of the kind asked for are dropped
// (kind -1: inside cells, kind +1: outside cells). A face lying in a node's
// plane is on the boundary between the node's two sides; it is judged just in
// front of itself or just behind itself, as its CoplanarRule says, and so goes
// on into the child on that side. Whether the plane's normal agrees with the
// face's decides which child that is.
#include <memory>
#include <vector>

#include "space/listside.h"
#include "space/spaceleaf.h"
#include "space/spacepartition.h"
#include "space/treepartition.h"
#include "util/debugswitches.h"

namespace {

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
        if (debug::classifyBeforeSplit)
            node = descendOneSided(node, list, side);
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
