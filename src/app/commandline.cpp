/*
 * Runs the program from its arguments to its exit code. runFacetforge has the options parsed and
 * checked, answers help and version itself, and passes the remaining positional arguments to
 * runConversion. That one sets up the memory guard, debug switches and thread limit before it
 * reads the scene, since they must be in force while the work is done. Errors become a line on the
 * error stream and the result -1.
 */
#include "app/commandline.h"

#include <cstdlib>
#include <exception>
#include <ostream>
#include <optional>
#include <strings.h>
#include <unistd.h>
#include <vector>

#include "app/programoptions.h"
#include "app/quietstdout.h"
#include "io/meshio.h"
#include "util/debugswitches.h"
#include "util/errortext.h"
#include "util/memoryguard.h"
#include "util/objectcounts.h"
#include "util/parallelwork.h"
#include "util/progressline.h"
#include "util/stopwatch.h"
#include "util/textutil.h"

// The separators are cut before the dot, so a dot in a directory name does no harm:
// "/opt/v1.2/tool.exe" becomes "tool.exe" and then "tool". A null path gives an empty name.
std::string usageName(const char* programPath)
{
    std::string name = programPath ? programPath : "";
    name = lastPiece(name, "\\", false);
    name = lastPiece(name, "/", false);
    return firstPiece(name, ".", false);
}

bool checkUsage(int argc, const char* const* argv, std::ostream& err)
{
    if (argc >= 2 && argv[1] && argv[1][0] != '\0')
        return true;
    err << "usage: " << usageName(argc >= 1 ? argv[0] : nullptr) << " <infile>" << std::endl;
    return false;
}

int runFacetforge(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    const char* programPath = argc >= 1 ? argv[0] : nullptr;
    ProgramOptions parsed;
    try {
        parsed = parseProgramOptions(argc, argv);
        // Help and version skip the output checks, so a bad output name beside --help still shows
        // the help.
        if (!parsed.help && !parsed.version)
            checkOutputs(parsed);
    } catch (const CommandLineError& e) {
        err << usageName(programPath) << ": " << e.what() << " (see --help)" << std::endl;
        return -1;
    }
    if (parsed.help) {
        out << optionsHelp(usageName(programPath)) << std::flush;
        return 0;
    }
    if (parsed.version) {
        out << versionText() << std::endl;
        return 0;
    }
    std::vector<const char*> positional;
    // These pointers borrow from the strings in parsed.positional, which must stay unchanged until
    // runConversion returns.
    for (const std::string& arg : parsed.positional)
        positional.push_back(arg.c_str());
    // Index 0 exists because parseProgramOptions stores a program name first, empty if there is
    // none. The original pointer goes back in, so a null stays null.
    positional[0] = programPath;

    // The progress line only where someone watches, unless asked for.
    std::optional<ProgressLine> progress;
    // -1 means that neither progress flag was given. The sink points into the optional above,
    // which therefore has to live as long as the conversion.
    if (parsed.mesh.progress == 1 || (parsed.mesh.progress == -1 && ::isatty(STDERR_FILENO)))
        parsed.mesh.progressSink = &progress.emplace(stderr);
    const QuietStdout quiet(parsed.mesh.quiet);
    // A stream without a buffer discards what is written to it; errors still go to err under
    // --quiet.
    std::ostream nowhere(nullptr);
    return runConversion(static_cast<int>(positional.size()), positional.data(), parsed.mesh,
                         parsed.mesh.quiet ? nowhere : out, err);
}

int runConversion(int argc, const char* const* argv, MeshIoOptions& options, std::ostream& out,
                  std::ostream& err)
{
    if (!checkUsage(argc, argv, err))
        return -1;
    // Outlives the messages, which name its limit when it stopped the run.
    const bool byDefault = options.memoryLimit < 0;
    const MemoryGuard memoryGuard(
        byDefault ? defaultMemoryLimit() : static_cast<std::uint64_t>(options.memoryLimit), byDefault);

    const bool debugReport = argc > 3 && argv[3] && strcasecmp(argv[3], "-debug") == 0;
    debug::setDebugSwitches();
    // Lets a merge be debugged without recompiling; without the variable the
    // switches keep their fixed values.
    if (const char* list = std::getenv(debug::DEBUG_SWITCHES_VARIABLE))
        for (const std::string& warning : debug::applyDebugSwitchList(list))
            err << warning << std::endl;

    const std::string name = argv[1];
    out << "reading file " << name << std::endl;

    Stopwatch watch;
    Mesh mesh;
    // The report's peak counts depend on the order work is done in; on one
    // thread it is always the same. An explicit --threads still counts.
    if (debugReport && options.threads == 0)
        options.threads = 1;
    // Has to come before readMeshFile, whose work the limit is meant for.
    limitThreadsForProcess(options.threads);
    bool result = false;
    // The progress line goes before any message takes its place.
    const auto endProgress = [&] {
        if (options.progressSink)
            options.progressSink->finish();
    };
    try {
        result = readMeshFile(name.c_str(), mesh, options);
        endProgress();
    } catch (const std::exception& e) {
        endProgress();
        err << "file read error (" << name << ") : " << errorText(e) << std::endl;
        result = false;
    } catch (...) {
        // Catches what is not derived from std::exception, so that such a throw also ends in -1.
        endProgress();
        err << "file read error (" << name << ") : no further information available." << std::endl;
        result = false;
    }

    if (!result) {
        err << "file '" << name << "' cannot be read." << std::endl;
    } else {
        out << std::endl;
        watch.report(out, "read elapsed time", -1);
        if (debugReport)
            out << objectCountReport();
        out << std::endl;
        out << "final triangle count " << mesh.size() << std::endl << std::endl;
    }
    out << "\r\n" << std::flush;
    return result ? 0 : -1;
}
