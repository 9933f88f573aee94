#pragma once

#include <atomic>
#include <mutex>

#include "space/spacenode.h"

// The tree of a group or a reference, built on first use and shared by every
// later build. Builds on several threads may ask at once: one builds while
// the others wait, and once the tree is there a build costs one atomic load.
// A build that gives no tree (or throws) is not kept; the next one tries again.
class TreeCache {
public:
    TreeCache() = default;
    // The copy shares the tree, if there is one.
    TreeCache(const TreeCache& other) : tree_(other.tree()), ready_(static_cast<bool>(tree_)) {}
    TreeCache& operator=(const TreeCache&) = delete;

    // The cached tree, else what `build` gives (kept when not null).
    template <class Build>
    SpaceNodePtr get(Build&& build)
    {
        if (ready_.load(std::memory_order_acquire))
            return tree_;
        const std::lock_guard lock(mutex_);
        if (!ready_.load(std::memory_order_relaxed)) {
            SpaceNodePtr built = build();
            if (!built)
                return built;
            tree_ = std::move(built);
            ready_.store(true, std::memory_order_release);
        }
        return tree_;
    }

    // The cached tree, or null while there is none.
    SpaceNodePtr tree() const { return ready_.load(std::memory_order_acquire) ? tree_ : SpaceNodePtr(); }

private:
    std::mutex mutex_;
    SpaceNodePtr tree_;
    std::atomic<bool> ready_{false};
};
