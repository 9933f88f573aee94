#pragma once

// A scene text converted the way a run converts it (parse, build at the
// scene's scale, boundary), handed back as polygons for the mesh checks of
// support/.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "csg/csgscene.h"
#include "pov/povparser.h"
#include "csg/treecheck.h"
#include "support/windingnumber.h"

namespace sceneconversion {

// With spatialUnions, unions divide space among their solids (as a run of
// the full language does).
inline std::vector<windingnumber::Polygon> convertScene(const std::string& text, bool spatialUnions = false)
{
    std::ostringstream warnings;
    std::unique_ptr<CsgGroup> scene(parseScene(text.c_str(), "scene.pov", warnings));
    CsgTime times;
    const SpaceNodePtr tree = buildScene(*scene, BuildRun(&times).withSpatialUnions(spatialUnions).withResultMayBeCut(false));
    return treecheck::polygonsOf(tree);
}

inline size_t triangleCount(const std::vector<windingnumber::Polygon>& mesh)
{
    size_t n = 0;
    for (const auto& poly : mesh)
        n += poly.size() >= 3 ? poly.size() - 2 : 0;
    return n;
}

} // namespace sceneconversion
