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
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "csg/csggroup.h"
#include "pov/povparser.h"
#include "support/fuzzscene.h"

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
    if (fuzzscene::SizeWalk().of(*scene, 0) > fuzzscene::MAX_SOLIDS)
        return -1; // too big to run quickly; not worth keeping in the corpus
    fuzzscene::convert(*scene);
    std::unique_ptr<CsgGroup> again(parseScene(text.c_str(), "fuzz.pov", warnings));
    fuzzscene::convert(*again, true);
    return 0;
}
