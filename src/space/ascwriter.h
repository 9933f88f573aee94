#pragma once

// Dumps a space tree as a 3D Studio ASCII scene for inspecting merges in a
// viewer: every partition becomes a named triangle mesh of the faces lying in
// its plane, every leaf an empty mesh named "...-in" or "...-out", and the
// names spell the path from the root ("root", then "N" for a negative child,
// "P" for a positive one).

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "space/spacenode.h"

class SpacePartition;

// The smoothing groups of partition objects: they start at 1 and rise across
// every file written with the same numbering (the merge logs of a run share
// one).
class AscNumbering {
public:
    AscNumbering() = default;
    AscNumbering(const AscNumbering&) = delete;
    AscNumbering& operator=(const AscNumbering&) = delete;

    // The group of the next object.
    std::int32_t peek() const { return next_.load(std::memory_order_relaxed); }
    std::int32_t take() { return next_.fetch_add(1, std::memory_order_relaxed); }

private:
    std::atomic<std::int32_t> next_{1};
};

// Creates or replaces the file and writes the tree into it. Failures are not
// reported as errors (the file is then missing or incomplete); the result only
// says whether everything was written.
bool writeAscFile(const SpaceNodePtr& tree, const std::string& path, AscNumbering& numbering);

// The scene header and every object of the tree.
void writeAscTree(const SpaceNodePtr& tree, std::ostream& out, AscNumbering& numbering);

// One node under the given name and, for a partition, its subtrees (negative
// before positive).
void writeAscNode(const SpaceNodePtr& node, const std::string& name, std::ostream& out,
                  AscNumbering& numbering);

// One partition's own faces as one mesh; takes the next smoothing group.
void writeAscObject(const SpacePartition& node, const std::string& name, std::ostream& out,
                    AscNumbering& numbering);
