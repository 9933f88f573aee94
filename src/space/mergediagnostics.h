#pragma once

// What the merge reports about the trees it builds. With the program's switch
// values only two warnings can appear, each once per run: leaves on the wrong
// side of a rebuilt node, and faces of both orientations on one plane.

#include "face/partition.h"
#include "space/spacenode.h"

namespace MergeDiagnostics {

// srn an outside leaf or srp an inside leaf: the rebuilt node breaks the rule
// that the cell behind a plane is inside and the cell in front outside.
void warnMismatch(const SpaceNodePtr& srn, const SpaceNodePtr& srp);

// Both lists of the rebuilt node's partition hold faces.
void warnThinPlane(const Partition& partition);

} // namespace MergeDiagnostics
