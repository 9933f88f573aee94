#include "space/deferredrelease.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "space/spacepartition.h"
#include "util/parallelwork.h"

namespace {

// Smaller trees are freed faster than a task is handed over.
constexpr std::int64_t DEFERRED_PARTITIONS = 4096;

} // namespace

DeferredRelease::~DeferredRelease()
{
    if (pending_)
        group_.wait();
}

void DeferredRelease::release(SpaceNodePtr& tree)
{
    SpaceNodePtr held = std::move(tree);
    const SpacePartition* root = held.partition();
    if (root == nullptr || root->subtreePartitions() < DEFERRED_PARTITIONS || !parallelWorkAllowed())
        return;
    pending_ = true;
    // The task runs once; its copy of the holder is the last one.
    auto holder = std::make_shared<SpaceNodePtr>(std::move(held));
    group_.run([holder] { holder->reset(); });
}
