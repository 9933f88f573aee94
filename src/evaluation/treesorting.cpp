// The walk keeps its own stack, since a convex primitive's tree is a chain as
// deep as its faces. Down such a chain a list that lies on one side of a
// plane goes on to that child without a cut (space/listside.h).
// Each list's walk ends with a marker; when the marker finds that none of the
// list's pieces reached one of the two sides, the pieces on the other side
// are replaced by the list itself, so faces are cut only where they change
// sides.
#include "evaluation/treesorting.h"

#include <memory>
#include <vector>

#include "space/listside.h"
#include "space/spaceleaf.h"
#include "space/spacepartition.h"
#include "util/debugswitches.h"

namespace {

struct Item {
    const ISpaceNode* node = nullptr; // null: the end of a list's walk
    int side = 0;                     // which child the node is (0 for the root)
    std::unique_ptr<FaceListImpl> list; // null for the input list
    std::size_t start[2] = {0, 0};    // end items: the output sizes before the walk
};

} // namespace

void sortByTree(const SpaceNodePtr& tree, const FaceListImpl& faces, int look, FaceListImpl& inside,
                FaceListImpl& outside)
{
    if (faces.empty())
        return;
    std::vector<Face> out[2]; // [0] inside, [1] outside
    std::vector<Item> stack;
    stack.push_back(Item{tree.get(), 0, nullptr, {0, 0}});
    while (!stack.empty()) {
        Item item = std::move(stack.back());
        stack.pop_back();
        const FaceListImpl& list = item.list ? *item.list : faces;
        if (item.node == nullptr) {
            for (int k = 0; k < 2; ++k) {
                if (out[k].size() == item.start[k] && out[1 - k].size() > item.start[1 - k]) {
                    out[1 - k].resize(item.start[1 - k]);
                    out[1 - k].insert(out[1 - k].end(), list.begin(), list.end());
                }
            }
            continue;
        }
        if (list.empty())
            continue;

        const ISpaceNode* node = item.node;
        int side = item.side;
        node = descendOneSided(node, list, side);
        const SpacePartition* p = node->asPartition();
        if (p == nullptr) {
            // As in the merge's clipping, a leaf is the kind its side implies:
            // inside behind a plane, outside in front.
            const SpaceLeaf* leaf = node->asLeaf();
            const bool in = side == 0 || debug::useLeafTypeInRemoval ? leaf->isIn() : side < 0;
            std::vector<Face>& target = out[in ? 0 : 1];
            target.insert(target.end(), list.begin(), list.end());
            continue;
        }

        auto behind = std::make_unique<FaceListImpl>();
        auto front = std::make_unique<FaceListImpl>();
        FaceListImpl same;
        FaceListImpl opposite;
        list.splitByPlane(p->plane(), *behind, *front, same, opposite);
        // A piece facing the plane's way has its front on the plane's
        // positive side; one facing the other way has it behind.
        for (const Face& f : same)
            (look > 0 ? *front : *behind).add(f);
        for (const Face& f : opposite)
            (look > 0 ? *behind : *front).add(f);
        stack.push_back(Item{nullptr, 0, std::move(item.list), {out[0].size(), out[1].size()}});
        stack.push_back(Item{p->positive.get(), 1, std::move(front), {0, 0}});
        stack.push_back(Item{p->negative.get(), -1, std::move(behind), {0, 0}});
    }
    for (Face& f : out[0])
        if (f->isValid())
            inside.add(std::move(f));
    for (Face& f : out[1])
        if (f->isValid())
            outside.add(std::move(f));
}
