#include "output/outputfile.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace {

// A truncated mesh is worse than none: drop it, but never touch a device or
// anything else that is not a plain file.
void removeIncomplete(const std::string& path)
{
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec))
        std::filesystem::remove(path, ec);
}

} // namespace

void writeOutputFile(const std::string& path, const std::function<void(std::ostream&)>& write)
{
    std::ofstream out(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out.is_open())
        throw std::runtime_error("unable to open output file");
    try {
        write(out);
    } catch (...) {
        out.close();
        removeIncomplete(path);
        throw;
    }
    out.close();
    if (out.fail()) {
        removeIncomplete(path);
        throw std::runtime_error("unable to write output file");
    }
}
