#pragma once

// The part of a tree that its holder alone sees: the nodes held only along
// the path from the root, which a change of the whole tree may make where
// they are, and the slots below them whose nodes others hold too, which the
// change copies. A list that a held node alone holds, and a face that only
// such a list holds, may be changed where they are as well.

#include <cstddef>
#include <vector>

#include "face/partition.h"
#include "space/spacenode.h"
#include "space/spacepartition.h"
#include "util/parallelwork.h"

struct HeldTree {
    std::vector<SpacePartition*> held; // in pre-order
    std::vector<SpaceNodePtr*> shared;
};

// Walks down from t. Each leaf's slot goes to atLeaf, each held node to
// atHeld before its sides are visited (so that it may exchange them).
template <class AtLeaf, class AtHeld>
HeldTree findHeldTree(SpaceNodePtr& t, AtLeaf&& atLeaf, AtHeld&& atHeld)
{
    HeldTree tree;
    std::vector<SpaceNodePtr*> slots{&t};
    while (!slots.empty()) {
        SpaceNodePtr* slot = slots.back();
        slots.pop_back();
        if (slot->partition() == nullptr) {
            atLeaf(*slot);
            continue;
        }
        if (slot->get()->refcount() != 0) {
            tree.shared.push_back(slot);
            continue;
        }
        SpacePartition* node = slot->get()->asPartition();
        tree.held.push_back(node);
        atHeld(*node);
        slots.push_back(&node->positive);
        slots.push_back(&node->negative);
    }
    return tree;
}

// One of a node's two lists changed: where it is when the node alone holds
// it, else replaced by a changed copy.
template <class ChangeHeld, class ChangedCopy>
void changeListHeld(Partition& partition, bool parallel, ChangeHeld&& changeHeld, ChangedCopy&& changedCopy)
{
    const FaceList& list = parallel ? partition.parallel() : partition.opposite();
    if (!list)
        return;
    if (list->refcount() == 0)
        changeHeld(const_cast<FaceList&>(list).edit());
    else if (parallel)
        partition.setParallel(changedCopy(list));
    else
        partition.setOpposite(changedCopy(list));
}

// change(node) on every held node, on all cores from atLeast nodes on. The
// cached box goes, and the node's share of the faceless count follows its
// lists, as in a copy made over the same sides.
template <class Change>
void changeHeldNodes(const std::vector<SpacePartition*>& held, std::size_t atLeast, Change&& change)
{
    forStretches(held.size(), atLeast, [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            SpacePartition& node = *held[k];
            const bool wasFaceless = node.faceless();
            change(node);
            node.forgetBounds();
            node.ownListsChanged(wasFaceless);
        }
    });
}
