#pragma once

// The conversion stage: a scene file and the run's options in, the scene's
// built tree and the time spent building it out. Writing is left to the
// caller.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "csg/buildrun.h"
#include "csg/csggroup.h"
#include "csg/csgtime.h"
#include "evaluation/boundaryevaluation.h"
#include "face/facelist.h"
#include "io/meshiooptions.h"
#include "mesh/indexedmesh.h"
#include "space/mergelog.h"
#include "space/spacenode.h"
#include "util/errortext.h"
#include "util/formatstring.h"

struct SceneConversion {
    // The scene stays alive with its tree: groups hold their built trees.
    std::unique_ptr<CsgGroup> scene;
    SpaceNodePtr tree;  // null when the scene holds no geometry
    // The clean mode's surface instead of a tree (null without geometry).
    SceneBoundary boundary;
    CsgTime times;
    // The log numbering and the once-per-run warnings belong to this
    // conversion; a process converts one scene, so they start afresh.
    std::unique_ptr<MergeLog> log = std::make_unique<MergeLog>();
};

// The mesh to write: the clean surface of the boundary in the clean mode,
// else the tree's boundary polygons.
IndexedMesh conversionMesh(const SceneConversion& conversion, bool clean);

// Reads the scene with the front end the options name and builds its tree.
// Nothing when the scene cannot be read or parsed; the reason has then been
// printed to standard error. Errors while building are raised as
// withCsgReadErrors raises them.
std::optional<SceneConversion> convertScene(const std::string& path, const MeshIoOptions& options);

// The scene's top-level group as the options' front end reads it, or null
// after printing the reason to standard error.
std::unique_ptr<CsgGroup> readScene(const std::string& path, const MeshIoOptions& options);

// Reads and parses a scene of the subset front end, printing the reason to
// standard error when that fails (then the result is null).
std::unique_ptr<CsgGroup> readPovScene(const std::string& name);

// Runs work; an exception it raises comes out as std::runtime_error
// "CSG read error:\n<cause>", or "CSG read error: no further information
// available." when it carries no message.
template <class Work>
void withCsgReadErrors(Work&& work)
{
    try {
        work();
    } catch (const std::exception& e) {
        throw std::runtime_error(formatString("CSG read error:\n%s", errorText(e).c_str()));
    } catch (...) {
        throw std::runtime_error("CSG read error: no further information available.");
    }
}
