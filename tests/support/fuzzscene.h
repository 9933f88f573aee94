#pragma once

// What the fuzz targets that convert whole scenes do with a parsed scene:
// measure it (each input must run quickly, so scenes past a few coarse solids
// are skipped after the parse), then build, merge and write its OBJ into
// memory, and the same for the clean mode from a second parse.

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "csg/csgcone.h"
#include "csg/csgcylinder.h"
#include "csg/csggroup.h"
#include "csg/csgref.h"
#include "csg/csgscene.h"
#include "clean/cleansurface.h"
#include "csg/csgsphere.h"
#include "evaluation/boundaryevaluation.h"
#include "mesh/meshbuilder.h"
#include "output/objwriter.h"
#include "shapes/polygonsolid.h"

namespace fuzzscene {

constexpr int MAX_SOLIDS = 6;          // solids the built scene may hold, references counted out
constexpr int MAX_TESSELLATION = 8;    // sphere resolution, cylinder and cone segments
constexpr std::size_t MAX_POLYGONS = 96; // faces of one polygon solid

// The solids an object builds (saturating), or MAX_SOLIDS + 1 when one is
// tessellated too finely.
class SizeWalk {
public:
    int of(const CsgObject& object, int depth)
    {
        if (depth > 64)
            return MAX_SOLIDS + 1;
        const auto known = sizes.find(&object);
        if (known != sizes.end())
            return known->second;
        int n = 0;
        if (const auto* ref = dynamic_cast<const CsgRef*>(&object)) {
            n = of(*ref->target, depth + 1);
        } else if (const auto* group = dynamic_cast<const CsgGroup*>(&object)) {
            for (const auto& child : group->objects)
                n = std::min(MAX_SOLIDS + 1, n + of(*child, depth + 1));
        } else if (const auto* s = dynamic_cast<const CsgSphere*>(&object)) {
            n = s->resolution > MAX_TESSELLATION ? MAX_SOLIDS + 1 : 1;
        } else if (const auto* c = dynamic_cast<const CsgCylinder*>(&object)) {
            n = c->segments > MAX_TESSELLATION ? MAX_SOLIDS + 1 : 1;
        } else if (const auto* k = dynamic_cast<const CsgCone*>(&object)) {
            n = k->segments > MAX_TESSELLATION ? MAX_SOLIDS + 1 : 1;
        } else if (const auto* p = dynamic_cast<const PolygonSolid*>(&object)) {
            n = p->polygons().size() > MAX_POLYGONS ? MAX_SOLIDS + 1 : 1;
        } else if (object.isSolid()) {
            n = 1;
        }
        sizes.emplace(&object, n);
        return n;
    }

private:
    std::unordered_map<const CsgObject*, int> sizes;
};

// Builds the scene and writes its OBJ into memory, or stops at the clear
// message of a std::runtime_error. Aborts when a coordinate that is not a
// number reaches the mesh.
// With clean, the clean mode's conversion (boundary evaluation and clean-up);
// with spatialUnions, unions divide space (as the full language's run does).
// A scene is converted once: either way rescales it in place.
inline void convert(CsgGroup& scene, bool clean = false, bool spatialUnions = false)
{
    try {
        CsgTime times;
        IndexedMesh mesh;
        if (clean) {
            const SceneBoundary boundary = evaluateSceneBoundary(scene, BuildRun(&times));
            mesh = buildCleanMesh(boundary.faces, boundary.exponent);
        } else {
            mesh = buildIndexedMesh(buildScene(scene, BuildRun(&times).withSpatialUnions(spatialUnions).withResultMayBeCut(false)));
        }
        std::ostringstream obj;
        writeObjGroup(obj, mesh, "object", ObjWriteOptions(), 1);
        const std::string written = obj.str();
        if (written.find("nan") != std::string::npos || written.find("inf") != std::string::npos)
            std::abort();
    } catch (const std::runtime_error&) {
        // a clear message is an accepted outcome
    }
}

} // namespace fuzzscene
