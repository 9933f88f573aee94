#pragma once

// Merging many trees in a balanced order, for the clean mode.

#include <cstdint>
#include <functional>
#include <vector>

#include "csg/buildrun.h"
#include "space/spacenode.h"

// The trees merged by the group type (union, merge or intersection): each
// round merges neighbours in pairs (an odd last tree waits for the next
// round), the pairs of a round at once on the run's cores; a sparse result is
// rebuilt from its boundary as in the default mode. The pairing is fixed, so
// the result is the same for any number of threads. Null for no trees.
SpaceNodePtr mergeBalanced(std::vector<SpaceNodePtr> trees, std::int32_t type, const BuildRun& run);

// Runs job(i) for i in [0, count) on the run's cores, each with a time record
// of its own, and adds those records to the run's afterwards (so the phases
// report time summed over the cores). Should jobs fail, the error is the
// first failing job's, as it would be one job after another.
void forEachInParallel(std::size_t count, const BuildRun& run, const std::function<void(std::size_t, const BuildRun&)>& job);
