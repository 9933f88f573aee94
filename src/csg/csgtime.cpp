/*
 * Prints the phase counters as a fixed text report, turning whole milliseconds into seconds only
 * on output; the total is summed afresh from the six counters, so no stored sum can drift from
 * them.
 */
#include "csg/csgtime.h"

#include <ostream>

namespace {

void line(std::ostream& out, const char* label, int32_t ms)
{
    // With default stream formatting, 1500 ms prints as 1.5s.
    out << label << static_cast<float>(ms) * 0.001f << "s" << std::endl;
}

} // namespace

void CsgTime::report(std::ostream& out) const
{
    out << std::endl;
    out << "CSG Time(s)" << std::endl;
    line(out, "  meshing time        : ", meshingMs);
    line(out, "  construction time   : ", constructionMs);
    line(out, "  reconstruction time : ", reconstructionMs);
    line(out, "  inversion time      : ", inversionMs);
    line(out, "  transform time      : ", transformMs);
    line(out, "  merge time          : ", mergeMs);
    out << "  --------------------- " << std::endl;
    const int32_t total = mergeMs + meshingMs + inversionMs + constructionMs + reconstructionMs + transformMs;
    line(out, "  total               : ", total);
}
