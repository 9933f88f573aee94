/*
 * Holds one merge's state; the support size is a plain, lazily filled field, so it is computed
 * before threads share the run.
 */
#include "space/mergerun.h"

#include "space/spacetree.h"
#include "util/debugswitches.h"
#include "util/parallelwork.h"

// The number is copied once, so later mergeDone calls on a shared log leave it unchanged.
MergeRun::MergeRun(const SpaceNodePtr& a, const SpaceNodePtr& b, int op, MergeLog& log)
    : topA_(a), topB_(b), op_(op), log_(log), number_(log.merges())
{
}

double MergeRun::supportHalfSize()
{
    if (supportHalfSize_ == 0.0)
        supportHalfSize_ = SpaceTree::supportHalfSize(topA_, topB_);
    return supportHalfSize_;
}

void MergeRun::allowParallel()
{
    // Any one of these switches keeps the run serial.
    const bool stepwise = debug::writeMergeLogs || debug::checkMergeSteps || debug::warnEachMismatch ||
                          debug::warnEachThinPlane || debug::traceRules;
    if (stepwise || !parallelWorkAllowed())
        return;
    supportHalfSize(); // found once, before any thread asks
    parallel_ = true;
}
