// The merge's diagnostics: the two warnings it always gives (once per run
// unless asked for each time), and what the debug switches add. Every log
// file goes into the folder "logs" of the working directory under a name made
// of the merge's counters; when it cannot be opened (no such folder, a file of
// that name, no permission) it is skipped and nothing is said, since the logs
// are a debugging aid and must never stop a conversion.
#include "space/mergediagnostics.h"

#include <cstdio>
#include <fstream>
#include <ostream>
#include <utility>

#include "space/ascwriter.h"
#include "space/spaceleaf.h"
#include "space/spacepartition.h"
#include "space/spacetree.h"
#include "util/debugswitches.h"
#include "util/formatstring.h"

namespace MergeDiagnostics {

namespace {

void print(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void print(const std::string& text)
{
    print(text.c_str());
}

// The log files live in this folder of the working directory.
std::string logPath(const std::string& name)
{
    return "logs/" + name;
}

// The counters as printf's %x wants them.
unsigned hex(int n)
{
    return static_cast<unsigned>(n);
}

void logAsc(MergeRun& run, const SpaceNodePtr& tree, const std::string& name)
{
    writeAscFile(tree, logPath(name), run.log().asc());
}

void logAscIfPartition(MergeRun& run, const SpaceNodePtr& tree, const std::string& name)
{
    if (tree.partition() != nullptr)
        logAsc(run, tree, name);
}

// "%02x_%03x_p%04d" of the current merge, its step count and step p.
std::string stepTag(const MergeRun& run, int p)
{
    return formatString("%02x_%03x_p%04d", hex(run.number()), hex(run.steps()), p);
}

// A lone node with the partition's faces: the plane's faces shown alone.
SpaceNodePtr planeNode(const Partition& partition)
{
    return SpaceNodePtr(new SpacePartition(partition, inLeaf(), outLeaf()));
}

} // namespace

void warnMismatch(MergeLog& log, const SpaceNodePtr& srn, const SpaceNodePtr& srp)
{
    if (!(isOutLeaf(srn) || isInLeaf(srp)) || !log.warnMismatch(debug::warnEachMismatch))
        return;
    print(debug::warnEachMismatch ? "\r\nWARNING: leaf and side mismatched.\r\n"
                                  : "\r\nWARNING: leaves and sides mismatched.\r\n");
}

void warnThinPlane(MergeLog& log, const Partition& partition)
{
    if (!partition.parallel().hasFaces() || !partition.opposite().hasFaces() ||
        !log.warnThinPlane(debug::warnEachThinPlane))
        return;
    print(debug::warnEachThinPlane ? "\r\nWARNING: infinitely thin plane found in merged object.\r\n"
                                   : "\r\nWARNING: infinitely thin plane(s) found in merged object.\r\n");
}

bool writeXmlFile(const SpaceNodePtr& tree, const std::string& path)
{
    std::ofstream out(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out.is_open())
        return false;
    if (tree)
        tree->writeXml(out, 0, true);
    out.close();
    return !out.fail();
}

void logInputs(MergeRun& run, const SpaceNodePtr& a, const SpaceNodePtr& b)
{
    const unsigned n = hex(run.number());
    if (a) {
        logAsc(run, a, formatString("merge%02x_ina.asc", n));
        writeXmlFile(a, logPath(formatString("merge%02x_ina.xml", n)));
    }
    if (b) {
        logAsc(run, b, formatString("merge%02x_inb.asc", n));
        writeXmlFile(b, logPath(formatString("merge%02x_inb.xml", n)));
    }
}

void noteLeafInputs(const SpaceNodePtr& a, const SpaceNodePtr& b)
{
    if (a.leaf() != nullptr)
        print("NOTE: tree A is a leaf at top level merge!");
    if (b.leaf() != nullptr)
        print("NOTE: tree B is a leaf at top level merge!");
}

void checkResult(const MergeRun& run, const SpaceNodePtr& result)
{
    if (!SpaceTree::consistent(result))
        print(formatString("\r\nWARNING: result of merge %d fails consistency check\r\n", run.number()));
}

void logOutput(MergeRun& run, const SpaceNodePtr& result)
{
    if (!result)
        return;
    const unsigned n = hex(run.number());
    logAsc(run, result, formatString("merge%02x_out.asc", n));
    writeXmlFile(result, logPath(formatString("merge%02x_out.xml", n)));
}

void logSplit(MergeRun& run, const SpaceSplit& sp, int p)
{
    logAsc(run, SpaceNodePtr(new SpacePartition(sp)), formatString("p%04d.asc", p));
}

void checkStep(const MergeRun& run, const SpaceNodePtr& a, const SpaceNodePtr& b, const SpaceSplit& sp,
               const SpaceNodePtr& srn, const SpaceNodePtr& srp, int p)
{
    const std::pair<const char*, const SpaceNodePtr*> trees[] = {
        {"a", &a},     {"b", &b},     {"sp.negative", &sp.negative}, {"sp.positive", &sp.positive},
        {"srn", &srn}, {"srp", &srp},
    };
    for (const auto& [name, tree] : trees)
        if (!SpaceTree::consistent(*tree))
            print(formatString("  > WARNING: %s at merge %s fails consistency check\r\n", name,
                               stepTag(run, p).c_str()));
}

void logStep(MergeRun& run, const SpaceNodePtr& a, const SpaceSplit& sp, const SpaceNodePtr& srn,
             const SpaceNodePtr& srp, int p)
{
    const SpacePartition& pa = *a.partition();
    const std::string tagText = stepTag(run, p);
    const char* tag = tagText.c_str();
    logAscIfPartition(run, pa.negative, formatString("__inan%s.asc", tag));
    logAscIfPartition(run, pa.positive, formatString("__inap%s.asc", tag));
    logAscIfPartition(run, sp.negative, formatString("__inbn%s.asc", tag));
    logAscIfPartition(run, sp.positive, formatString("__inbp%s.asc", tag));
    logAscIfPartition(run, srn, formatString("__outn%s.asc", tag));
    logAscIfPartition(run, srp, formatString("__outp%s.asc", tag));
}

void logChop(MergeRun& run, const Partition& partition, bool clipped, int p)
{
    logAsc(run, planeNode(partition), formatString(clipped ? "__ischop%04d.asc" : "__unchop%04d.asc", p));
}

void logMergedNode(MergeRun& run, const SpaceNodePtr& result, int p)
{
    logAsc(run, result, formatString("m%s.asc", stepTag(run, p).c_str()));
    run.addStep();
}

} // namespace MergeDiagnostics
