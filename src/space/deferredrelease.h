#pragma once

// Trees freed on another core. Freeing a tree of a few hundred thousand
// nodes takes about as long as walking it once; a fold that replaces its
// running tree after every merge hands the old one over here and goes on.
// When a tree is freed changes nothing but the moment its memory returns.

#include <tbb/task_group.h>

#include "space/spacenode.h"

class DeferredRelease {
public:
    DeferredRelease() = default;
    DeferredRelease(const DeferredRelease&) = delete;
    DeferredRelease& operator=(const DeferredRelease&) = delete;
    // Waits until every tree handed over is freed.
    ~DeferredRelease();

    // Takes the handle (leaving it null) and drops it: on a thread of the pool
    // when parallel work is allowed and the tree is large, else here and now.
    void release(SpaceNodePtr& tree);

private:
    tbb::task_group group_;
    bool pending_ = false;
};
