#pragma once

// Whole-tree operations: construction from faces, transformation, complement,
// the merge of two trees by a CSG operation, and statistics.

#include <memory>

#include "face/facelist.h"
#include "face/splitstrategy.h"
#include "math/matrixpair.h"
#include "space/mergelog.h"
#include "space/mergerun.h"
#include "space/spacenode.h"

namespace SpaceTree {

// Operation codes of merge.
enum MergeOp : int {
    MERGE_UNION = 0,        // inside a or inside b
    MERGE_INTERSECTION = 1, // inside a and inside b
    MERGE_DIFFERENCE = 2,   // inside a and outside b
    MERGE_EXCLUSIVE = 3,    // inside exactly one of them
};

// ---- construction ----

// The tree of a closed, outward-facing face list: outLeaf for a list without a
// valid face. Throws "SpaceTree::construct() : !s->valid()" when a chosen
// plane collects no face of its own.
// A ConvexMeshSplit gets its tree from constructConvex for lists of 512
// faces or more, any other strategy (and shorter lists) from constructByScan.
SpaceNodePtr construct(const FaceListImpl& faces, ISplitStrategy& strategy, int depth);

// construct for a list handed over, freed as soon as it is split.
SpaceNodePtr constructTaking(std::unique_ptr<FaceListImpl> faces, ISplitStrategy& strategy, int depth);

// The plain construction, which splits the whole remaining list at every level.
SpaceNodePtr constructByScan(const FaceListImpl& faces, ISplitStrategy& strategy, int depth);

// outLeaf for a null handle or a list without a valid face, else construct.
SpaceNodePtr build(const FaceList& faces, ISplitStrategy& strategy);

// build with a fresh ConvexMeshSplit, used by the primitives.
SpaceNodePtr buildConvex(const FaceList& faces);
SpaceNodePtr buildConvex(const FaceListImpl& faces);

// build for a tree rebuilt from its own boundary: a ConvexMeshSplit when all
// faces have equal areas, else a MaximalAreaSplit.
SpaceNodePtr buildReconstructed(const FaceList& faces);

// Carries the tree through a transform. Every partition and list is copied
// once; nodes other handles hold are untouched.
void transform(SpaceNodePtr& t, const MatrixPair& m);

// ---- merge ----

// The tree of a op b. The inputs are not changed; the result shares unchanged
// subtrees with them. An op outside 0..3 fails "SpaceTree::merge() unknown
// option". The merges' log names and once-per-run warnings go by the log.
SpaceNodePtr merge(const SpaceNodePtr& a, const SpaceNodePtr& b, int op,
                   MergeLog& log = MergeLog::standard());

// One top-level merge of the run's inputs, with its diagnostics; counts as a
// merge of the run's log when it completes.
SpaceNodePtr mergeTopLevel(MergeRun& run);

// The recursion of the merge, by the run's operation; faces on each rebuilt
// plane are clipped against the run's complete input trees.
SpaceNodePtr mergeNodes(const SpaceNodePtr& a, const SpaceNodePtr& b, MergeRun& run);

// Clips one list of faces lying on a rebuilt plane against the input trees;
// true when faces were removed (the survivors may come back cut).
bool filterPlaneFaces(FaceListImpl& faces, const SpaceNodePtr& topA, const SpaceNodePtr& topB,
                      int kind, bool mirror);

// The half-size of the support square for cutting within a merge of these two
// trees: SUPPORT_BOX_HALF_SIZE when both lie within it, else large enough to
// cover both with a margin.
double supportHalfSize(const SpaceNodePtr& a, const SpaceNodePtr& b);

// ---- whole-tree operations ----

// Replaces t by the complement of its solid; the old tree is untouched.
void invert(SpaceNodePtr& t);

// Every leaf that is a negative child is IN and every one that is a positive child OUT.
bool consistent(const SpaceNodePtr& t);

int countPartitions(const SpaceNodePtr& t);
// Partitions whose two lists are both null or empty.
int countEmptyPartitions(const SpaceNodePtr& t);
// Empty partitions over partitions; 0 without partitions.
float emptyPartitionRatio(const SpaceNodePtr& t);

// Levels of partitions on the longest path (0 for a leaf or null).
int height(const SpaceNodePtr& t);

} // namespace SpaceTree
