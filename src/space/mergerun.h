#pragma once

// One top-level merge: its inputs and operation, the support size for its
// cuts, its number and step count in the log names, the log it reports to,
// and whether its recursion may spread over threads. Made by the merge and
// passed down its recursion, on whichever threads that runs.

#include <atomic>

#include "space/mergelog.h"
#include "space/spacenode.h"

class MergeRun {
public:
    // The merge of a and b by op, numbered by the log's merges so far.
    MergeRun(const SpaceNodePtr& a, const SpaceNodePtr& b, int op, MergeLog& log = MergeLog::standard());
    MergeRun(const MergeRun&) = delete;
    MergeRun& operator=(const MergeRun&) = delete;

    // The complete input trees the faces on each rebuilt plane are clipped against.
    const SpaceNodePtr& topA() const { return topA_; }
    const SpaceNodePtr& topB() const { return topB_; }
    int op() const { return op_; }
    MergeLog& log() const { return log_; }

    // The half-size of the support square for the cuts of this merge
    // (supportHalfSize of the inputs, found on first use; found before the
    // recursion when that is shared).
    double supportHalfSize();

    // Whether independent sides of the recursion may run at once: the pool
    // has threads, and nothing is written or checked step by step (logs,
    // traces and warnings given at each step come in the order of the steps).
    bool parallel() const { return parallel_; }
    // Allows the parallel recursion where parallel work is allowed at all.
    void allowParallel();

    // The number in this merge's log names.
    int number() const { return number_; }

    // Leaves reached and merged-node logs written so far.
    int steps() const { return steps_.load(std::memory_order_relaxed); }
    void addStep() { steps_.fetch_add(1, std::memory_order_relaxed); }

private:
    SpaceNodePtr topA_;
    SpaceNodePtr topB_;
    int op_;
    MergeLog& log_;
    int number_;
    std::atomic<int> steps_{0};
    double supportHalfSize_ = 0.0; // 0 until found
    bool parallel_ = false;
};
