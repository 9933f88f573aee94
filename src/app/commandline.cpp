#include "app/commandline.h"

#include <cstdlib>
#include <exception>
#include <ostream>
#include <strings.h>

#include "io/meshio.h"
#include "util/debugswitches.h"
#include "util/objectcounts.h"
#include "util/stopwatch.h"
#include "util/textutil.h"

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
    if (!checkUsage(argc, argv, err))
        return -1;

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
    MeshIoOptions options;
    // The report's peak counts depend on the order work is done in; on one
    // thread it is always the same.
    if (debugReport)
        options.threads = 1;
    bool result = false;
    try {
        result = readMeshFile(name.c_str(), mesh, options);
    } catch (const std::exception& e) {
        err << "file read error (" << name << ") : " << e.what() << std::endl;
        result = false;
    } catch (...) {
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
