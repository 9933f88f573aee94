#include "space/mergerun.h"

#include "space/spacetree.h"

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
