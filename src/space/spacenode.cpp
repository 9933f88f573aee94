// Releasing a node. A convex primitive's tree is a chain as deep as its face
// count, so the subtrees that die with a node are freed by a worklist instead
// of by recursive destructors.
#include "space/spacenode.h"

#include <vector>

#include "space/spacepartition.h"

void destroySpaceNode(ISpaceNode* node) noexcept
{
    // Most releases free one node whose children live on; only chains that die
    // together need the worklist.
    std::vector<ISpaceNode*> pending;
    ISpaceNode* current = node;
    while (current != nullptr) {
        if (SpacePartition* p = current->asPartition()) {
            for (ISpaceNode* child : {p->negative.detach(), p->positive.detach()}) {
                if (child != nullptr && child->dropOwner())
                    pending.push_back(child);
            }
        }
        delete current;
        current = nullptr;
        if (!pending.empty()) {
            current = pending.back();
            pending.pop_back();
        }
    }
}
