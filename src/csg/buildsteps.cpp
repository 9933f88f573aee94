/*
 * Walks the scene depth first from the root, following references to their targets and adding up
 * the steps of each distinct group; other objects add nothing of their own.
 */
#include "csg/buildsteps.h"

#include <unordered_set>
#include <vector>

#include "csg/csggroup.h"
#include "csg/csgref.h"

std::size_t countBuildSteps(const CsgObject& root)
{
    // An explicit stack: groups may nest thousands deep.
    std::unordered_set<const CsgGroup*> seen;
    std::vector<const CsgObject*> stack{&root};
    std::size_t steps = 0;
    while (!stack.empty()) {
        const CsgObject* object = stack.back();
        stack.pop_back();
        // A chain of references ends at what they refer to.
        for (const CsgRef* ref; (ref = dynamic_cast<const CsgRef*>(object)) != nullptr;)
            object = ref->target;
        const auto* group = dynamic_cast<const CsgGroup*>(object);
        // A null child or target casts to null and is skipped here too.
        if (!group || !seen.insert(group).second)
            continue;
        const std::size_t children = group->objects.size();
        const bool merges =
            group->type != CsgObject::CSG_INVERSE && group->type != CsgObject::CSG_RECONSTRUCT;
        // Three children add 3 + 2 = 5 steps, or 3 in a group that does not merge.
        steps += children + (merges && children > 1 ? children - 1 : 0);
        for (const auto& child : group->objects)
            stack.push_back(child.get());
    }
    return steps;
}
