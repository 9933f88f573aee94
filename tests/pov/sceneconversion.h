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
#include "space/boundaryextraction.h"
#include "support/windingnumber.h"

namespace sceneconversion {

inline std::vector<windingnumber::Polygon> convertScene(const std::string& text)
{
    std::ostringstream warnings;
    std::unique_ptr<CsgGroup> scene(parseScene(text.c_str(), "scene.pov", warnings));
    CsgTime times;
    const SpaceNodePtr tree = buildScene(*scene, BuildRun(&times));
    std::vector<windingnumber::Polygon> mesh;
    const FaceList faces = collectBoundaryFaces(tree);
    if (!faces)
        return mesh;
    for (const Face& f : *faces) {
        windingnumber::Polygon poly;
        for (const Vertex& v : f->vertices())
            poly.push_back({v.x, v.y, v.z});
        mesh.push_back(std::move(poly));
    }
    return mesh;
}

inline size_t triangleCount(const std::vector<windingnumber::Polygon>& mesh)
{
    size_t n = 0;
    for (const auto& poly : mesh)
        n += poly.size() >= 3 ? poly.size() - 2 : 0;
    return n;
}

} // namespace sceneconversion
