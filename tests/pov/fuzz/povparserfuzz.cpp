// libFuzzer target for the scene parser: any byte sequence must parse to a
// scene or raise std::runtime_error, without a crash, a hang, a read past the
// end of the text or a leak. Build and run from the repository root:
//
//   cmake --workflow --preset fuzz
//   mkdir -p build/fuzz/corpus
//   build/fuzz/fuzz_parser -max_total_time=300 -close_fd_mask=1 \
//       -dict=tests/pov/fuzz/pov.dict build/fuzz/corpus tests/data
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "csg/csggroup.h"
#include "pov/povparser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // An exact copy, so that the sanitizer sees any read beyond the NUL.
    std::unique_ptr<char[]> text(new char[size + 1]);
    if (size > 0)
        std::memcpy(text.get(), data, size);
    text[size] = '\0';
    std::ostringstream warnings;
    try {
        std::unique_ptr<CsgGroup> scene(parseScene(text.get(), "fuzz.pov", warnings));
        if (!scene)
            std::abort(); // a text always gives a scene
    } catch (const std::runtime_error&) {
        // a clear message is an accepted outcome
    }
    return 0;
}
