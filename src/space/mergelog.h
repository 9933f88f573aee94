#pragma once

// What all the merges of a conversion share: the numbers in the names of
// their log files, the smoothing groups of the ASC logs, and the warnings
// given once per run. The conversion owns one; callers that name none use
// the process's standard instance, so numbering runs on across conversions
// in one process exactly as it always has. Merges on several threads may
// share a log: every field is atomic (their log names then depend on timing,
// the warnings still come once).

#include <atomic>

#include "space/ascwriter.h"
#include "util/onceflag.h"

class MergeLog {
public:
    MergeLog() = default;
    // Numbering that starts at the given merge and step numbers.
    MergeLog(int merges, int splits) : merges_(merges), splits_(splits) {}
    MergeLog(const MergeLog&) = delete;
    MergeLog& operator=(const MergeLog&) = delete;

    // The instance of every caller that names no log of its own.
    static MergeLog& standard();

    // Top-level merges completed; the running one's logs carry this number.
    int merges() const { return merges_.load(std::memory_order_relaxed); }
    void mergeDone() { merges_.fetch_add(1, std::memory_order_relaxed); }

    // Merge steps where both subtrees were partitions, never reset: the next
    // one's number (from 1), and the count so far.
    int nextSplit() { return splits_.fetch_add(1, std::memory_order_relaxed) + 1; }
    int splits() const { return splits_.load(std::memory_order_relaxed); }

    // Whether to give a warning: always with `each` (unless it has been given
    // once before without), else the first time only.
    bool warnMismatch(bool each) { return shouldWarn(mismatch_, each); }
    bool warnThinPlane(bool each) { return shouldWarn(thinPlane_, each); }
    bool mismatchReported() const { return mismatch_.isSet(); }
    bool thinPlaneReported() const { return thinPlane_.isSet(); }
    // Both once-per-run warnings count as given.
    void silenceWarnings()
    {
        mismatch_.set(true);
        thinPlane_.set(true);
    }

    AscNumbering& asc() { return asc_; }

private:
    static bool shouldWarn(OnceFlag& given, bool each) { return each ? !given.isSet() : given.first(); }

    std::atomic<int> merges_{0};
    std::atomic<int> splits_{0};
    OnceFlag mismatch_;
    OnceFlag thinPlane_;
    AscNumbering asc_;
};
