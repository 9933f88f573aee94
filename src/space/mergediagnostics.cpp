#include "space/mergediagnostics.h"

#include <cstdio>

#include "space/spaceleaf.h"
#include "space/spacetree.h"
#include "util/debugswitches.h"

namespace MergeDiagnostics {

namespace {

void print(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

} // namespace

void warnMismatch(const SpaceNodePtr& srn, const SpaceNodePtr& srp)
{
    if (SpaceTree::mismatchReported || !(isOutLeaf(srn) || isInLeaf(srp)))
        return;
    print(debug::warnEachMismatch ? "\r\nWARNING: leaf and side mismatched.\r\n"
                                  : "\r\nWARNING: leaves and sides mismatched.\r\n");
    SpaceTree::mismatchReported = !debug::warnEachMismatch;
}

void warnThinPlane(const Partition& partition)
{
    if (SpaceTree::thinPlaneReported || !partition.parallel().hasFaces() ||
        !partition.opposite().hasFaces())
        return;
    print(debug::warnEachThinPlane ? "\r\nWARNING: infinitely thin plane found in merged object.\r\n"
                                   : "\r\nWARNING: infinitely thin plane(s) found in merged object.\r\n");
    SpaceTree::thinPlaneReported = !debug::warnEachThinPlane;
}

} // namespace MergeDiagnostics
