// libFuzzer target for the POV-Ray scene reader (--povray): any byte
// sequence must read to a scene or raise an exception with a message,
// without a crash, a hang or a leak; a scene of a few coarse solids is then
// built, merged and written as the conversion does. Loops are bounded low so
// that a runaway loop ends quickly. Build and run from the repository root:
//
//   cmake --workflow --preset fuzz
//   mkdir -p build/fuzz/corpus-povray
//   build/fuzz/fuzz_povray -max_total_time=1800 -close_fd_mask=1 \
//       -dict=tests/povray/fuzz/povray.dict build/fuzz/corpus-povray tests/data/povray
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "csg/csggroup.h"
#include "povray/povrayparser.h"
#include "support/fuzzscene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ostringstream messages;
    PovrayOptions options;
    options.standardIncludePath.clear();
    options.maxLoopIterations = 10000;
    options.segments = 6;
    options.messages = &messages;
    std::unique_ptr<CsgGroup> scene;
    try {
        PovrayParser parser(options);
        scene = parser.parseText(text, "fuzz.pov");
        if (!scene)
            std::abort(); // a text always gives a scene
    } catch (const std::runtime_error&) {
        return 0; // a clear message is an accepted outcome
    }
    if (fuzzscene::SizeWalk().of(*scene, 0) > fuzzscene::MAX_SOLIDS)
        return 0;
    fuzzscene::convert(*scene, false, true);
    try {
        PovrayParser parser(options);
        scene = parser.parseText(text, "fuzz.pov");
    } catch (const std::runtime_error&) {
        std::abort(); // the same text read once already
    }
    fuzzscene::convert(*scene, true);
    return 0;
}
