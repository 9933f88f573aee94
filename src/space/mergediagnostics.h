#pragma once

// What the merge reports about the trees it builds. With the program's switch
// values only two warnings can appear, each once per run: leaves on the wrong
// side of a rebuilt node, and faces of both orientations on one plane. The
// debug switches add notes, consistency checks of every tree a merge reads
// and builds, and logs of those trees (3D Studio ASCII, and XML for the
// inputs and results of each top-level merge) in the folder "logs" of the
// working directory. A log that cannot be written (no such folder, a folder
// that cannot be written) is skipped without a word.

#include <string>

#include "face/partition.h"
#include "space/mergerun.h"
#include "space/spacenode.h"
#include "space/spacesplit.h"

namespace MergeDiagnostics {

// The warnings go once per run of the log unless the switches ask for each.

// srn an outside leaf or srp an inside leaf: the rebuilt node breaks the rule
// that the cell behind a plane is inside and the cell in front outside.
void warnMismatch(MergeLog& log, const SpaceNodePtr& srn, const SpaceNodePtr& srp);

// Both lists of the rebuilt node's partition hold faces.
void warnThinPlane(MergeLog& log, const Partition& partition);

// ---- top-level merge (named by the run's number) ----

// ASC and XML logs of the inputs (null ones are skipped).
void logInputs(MergeRun& run, const SpaceNodePtr& a, const SpaceNodePtr& b);

// A note for each input that is a leaf.
void noteLeafInputs(const SpaceNodePtr& a, const SpaceNodePtr& b);

// A warning when the result breaks the leaf-side rule.
void checkResult(const MergeRun& run, const SpaceNodePtr& result);

// ASC and XML logs of the result.
void logOutput(MergeRun& run, const SpaceNodePtr& result);

// ---- one merge step (both subtrees partitions), numbered p ----

// The second tree cut by the first one's plane, before its sides are merged.
void logSplit(MergeRun& run, const SpaceSplit& sp, int p);

// A warning for each of the step's trees that breaks the leaf-side rule.
void checkStep(const MergeRun& run, const SpaceNodePtr& a, const SpaceNodePtr& b, const SpaceSplit& sp,
               const SpaceNodePtr& srn, const SpaceNodePtr& srp, int p);

// Logs of the step's subtrees that are partitions.
void logStep(MergeRun& run, const SpaceNodePtr& a, const SpaceSplit& sp, const SpaceNodePtr& srn,
             const SpaceNodePtr& srp, int p);

// The faces of the rebuilt plane before (clipped false) or after (true) they
// were clipped, shown alone.
void logChop(MergeRun& run, const Partition& partition, bool clipped, int p);

// The node the step built; counts as a step of the merge.
void logMergedNode(MergeRun& run, const SpaceNodePtr& result, int p);

// ---- files ----

// Writes the tree as XML (writeXml at level 0) into a new or replaced file;
// false, and nothing written, when the file cannot be opened.
bool writeXmlFile(const SpaceNodePtr& tree, const std::string& path);

} // namespace MergeDiagnostics
