#pragma once

#include "csg/csgtime.h"
#include "space/mergelog.h"
#include "util/progress.h"

// What a build hands down the scene to the builds of its parts: the record
// of times (may be null), the log its merges report to, the progress counter
// told of each object built and merged (may be null), and how many group
// builds enclose it. It is a small value; a build on another thread takes a
// copy of its own.
class BuildRun {
public:
    explicit BuildRun(CsgTime* times = nullptr, MergeLog& log = MergeLog::standard())
        : times_(times), log_(&log)
    {
    }

    CsgTime* times() const { return times_; }
    MergeLog& log() const { return *log_; }

    // Whether groups merge their children in a balanced order, on all the
    // cores the run may use (the clean mode), rather than left to right.
    bool balanced() const { return balanced_; }
    BuildRun withBalancedMerges(bool on) const
    {
        BuildRun run = *this;
        run.balanced_ = on;
        return run;
    }
    // Whether unions of many solids divide space among them
    // (csg/spatialunion.h) rather than merge them left to right.
    bool spatialUnions() const { return spatialUnions_; }
    BuildRun withSpatialUnions(bool on) const
    {
        BuildRun run = *this;
        run.spatialUnions_ = on;
        return run;
    }
    // Whether the tree built may be cut by another tree's planes later (as the
    // second input of a merge); false only for a scene's own result and the
    // first input of the merges above it.
    bool resultMayBeCut() const { return resultMayBeCut_; }
    BuildRun withResultMayBeCut(bool on) const
    {
        BuildRun run = *this;
        run.resultMayBeCut_ = on;
        return run;
    }
    // Whether only the solid counts (the clean mode), so that a build may
    // leave out a step that keeps it as it is; otherwise every step is made
    // as it always is, for the exact bytes of the default output.
    bool solidOnly() const { return solidOnly_; }
    BuildRun withSolidOnly(bool on) const
    {
        BuildRun run = *this;
        run.solidOnly_ = on;
        return run;
    }
    // The same run reporting its times to another record.
    BuildRun withTimes(CsgTime* times) const
    {
        BuildRun run = *this;
        run.times_ = times;
        return run;
    }
    BuildRun& setProgress(ProgressCounter* progress)
    {
        progress_ = progress;
        return *this;
    }
    // A step done (an object built or merged), or a new phase begun.
    void step(const char* phase) const
    {
        if (progress_)
            progress_->step(phase);
    }
    void enter(const char* phase) const
    {
        if (progress_)
            progress_->enter(phase);
    }

    // Group builds in progress around this one.
    int depth() const { return depth_; }
    // The run of a group's children.
    BuildRun nested() const
    {
        BuildRun inner = *this;
        ++inner.depth_;
        return inner;
    }

private:
    CsgTime* times_;
    MergeLog* log_;
    ProgressCounter* progress_ = nullptr;
    int depth_ = 0;
    bool balanced_ = false;
    bool solidOnly_ = false;
    bool spatialUnions_ = false;
    bool resultMayBeCut_ = true;
};
