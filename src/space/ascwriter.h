#pragma once

// Dumps a space tree as a 3D Studio ASCII scene for inspecting merges in a
// viewer: every partition becomes a named triangle mesh of the faces lying in
// its plane, every leaf an empty mesh named "...-in" or "...-out", and the
// names spell the path from the root ("root", then "N" for a negative child,
// "P" for a positive one).

#include <cstdint>
#include <iosfwd>
#include <string>

#include "space/spacenode.h"

class SpacePartition;

// The smoothing group of the next partition object; starts at 1 and rises for
// the whole process, across files.
extern std::int32_t ascObjectCounter;

// Creates or replaces the file and writes the tree into it. Failures are not
// reported as errors (the file is then missing or incomplete); the result only
// says whether everything was written.
bool writeAscFile(const SpaceNodePtr& tree, const std::string& path);

// The scene header and every object of the tree.
void writeAscTree(const SpaceNodePtr& tree, std::ostream& out);

// One node under the given name and, for a partition, its subtrees (negative
// before positive).
void writeAscNode(const SpaceNodePtr& node, const std::string& name, std::ostream& out);

// One partition's own faces as one mesh; takes the next smoothing group.
void writeAscObject(const SpacePartition& node, const std::string& name, std::ostream& out);
