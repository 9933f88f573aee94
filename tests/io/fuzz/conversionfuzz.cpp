// libFuzzer target for the whole conversion: any byte sequence must parse,
// build, merge and write its OBJ (here into memory), or stop with
// std::runtime_error, without a crash, a hang, a sanitizer report, or a
// coordinate that is not a number in the output. Scenes are kept small (few
// solids, coarse tessellations) so that each input runs quickly; larger
// ones are skipped after the parse. Build and run from the repository root:
//
//   cmake --workflow --preset fuzz
//   mkdir -p build/fuzz/conversion-corpus
//   build/fuzz/fuzz_conversion -max_total_time=300 -close_fd_mask=3 \
//       -dict=tests/pov/fuzz/pov.dict build/fuzz/conversion-corpus examples tests/data/golden
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "csg/csgcone.h"
#include "csg/csgcylinder.h"
#include "csg/csggroup.h"
#include "csg/csgref.h"
#include "csg/csgscene.h"
#include "csg/csgsphere.h"
#include "mesh/meshbuilder.h"
#include "output/objwriter.h"
#include "pov/povparser.h"

namespace {

constexpr int MAX_SOLIDS = 6;        // solids the built scene may hold, references counted out
constexpr int MAX_TESSELLATION = 8;  // sphere resolution, cylinder and cone segments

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
        } else if (object.isSolid()) {
            n = 1;
        }
        sizes.emplace(&object, n);
        return n;
    }

private:
    std::unordered_map<const CsgObject*, int> sizes;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::ostringstream warnings;
    std::unique_ptr<CsgGroup> scene;
    try {
        scene.reset(parseScene(text.c_str(), "fuzz.pov", warnings));
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (SizeWalk().of(*scene, 0) > MAX_SOLIDS)
        return -1; // too big to run quickly; not worth keeping in the corpus
    try {
        CsgTime times;
        const SpaceNodePtr tree = buildScene(*scene, BuildRun(&times));
        std::ostringstream obj;
        writeObjGroup(obj, buildIndexedMesh(tree), "object", ObjWriteOptions(), 1);
        const std::string written = obj.str();
        if (written.find("nan") != std::string::npos || written.find("inf") != std::string::npos)
            std::abort(); // a coordinate that is not a number reached the mesh
    } catch (const std::runtime_error&) {
        // a clear message is an accepted outcome
    }
    return 0;
}
