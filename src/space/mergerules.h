#pragma once

// The rule dispatch that tidies the children of every node a cut or a merge
// rebuilds: partitions that no longer separate anything are replaced.

#include "space/spacenode.h"
#include "space/spacesplit.h"

// side: 0 for a negative child, 1 for a positive child. Returns the node or
// its replacement.
SpaceNodePtr applyRules(const SpaceNodePtr& node, int side);

// s.negative = applyRules(s.negative, 0), then s.positive = applyRules(s.positive, 1).
void applyRulesToChildren(SpaceSplit& s);

// Each returns the node unchanged when it does not apply.
SpaceNodePtr leafRule(const SpaceNodePtr& node);
SpaceNodePtr condenseRule(const SpaceNodePtr& node, int side);
SpaceNodePtr crossRule(const SpaceNodePtr& node);
SpaceNodePtr resplitRule(const SpaceNodePtr& node);
