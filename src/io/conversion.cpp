// The conversion stage: read the scene with the chosen front end, then build
// its CSG tree, timing the phases in one CsgTime. The clean mode finds the
// scene's surface by boundary evaluation instead of merging trees.

#include "io/conversion.h"

#include <exception>
#include <iostream>

#include "csg/buildsteps.h"
#include "clean/cleansurface.h"
#include "csg/csgscene.h"
#include "evaluation/boundaryevaluation.h"
#include "mesh/meshbuilder.h"
#include "pov/povparser.h"
#include "povray/povrayerror.h"
#include "povray/povrayreader.h"
#include "util/errortext.h"
#include "util/fileutil.h"
#include "util/parallelwork.h"

// Returns null on failure after at least one message; a parse that throws prints two, because the
// handler leaves group null and the check below then reports as well.
std::unique_ptr<CsgGroup> readPovScene(const std::string& name)
{
    const std::string text = readTextFile(name);
    // An empty string is the only failure sign checked here, so a missing file and an empty one
    // get the same message.
    if (text.empty()) {
        std::cerr << "*.pov file '" << name << "' not found, is empty or cannot be opened." << std::endl;
        return nullptr;
    }
    std::unique_ptr<CsgGroup> group;
    try {
        group.reset(parseScene(text.c_str(), name));
    } catch (const std::exception& e) {
        std::cerr << "exception occurred reading pov file : " << errorText(e) << std::endl;
    }
    if (!group) {
        std::cerr << "invalid or unreadable pov file '" << name << "' (unable to parse)." << std::endl;
        return nullptr;
    }
    return group;
}

std::unique_ptr<CsgGroup> readScene(const std::string& path, const MeshIoOptions& options)
{
    switch (options.frontEnd) {
    case FrontEnd::Subset:
        return readPovScene(path);
    case FrontEnd::PovRay: {
        PovrayOptions povray;
        povray.includePaths = options.includePaths;
        povray.segments = options.segments;
        povray.maxLoopIterations = options.maxLoopIterations;
        // A PovrayError is printed with its own text alone; other exceptions get the scene path in
        // front. Both end in the null return below.
        try {
            return readPovrayScene(path, povray);
        } catch (const PovrayError& e) {
            std::cerr << "error: " << e.what() << std::endl;
        } catch (const std::exception& e) {
            std::cerr << "error: " << path << ": " << errorText(e) << std::endl;
        }
        return nullptr;
    }
    }
    // Reached only by a value outside the two enumerators, since both cases return. convertScene
    // calls this outside withCsgReadErrors, so the logic_error reaches its caller unwrapped.
    throw std::logic_error("unknown front end");
}

std::optional<SceneConversion> convertScene(const std::string& path, const MeshIoOptions& options)
{
    // Must stay a named local: it lives until the return and so spans both parsing and building.
    const ThreadLimit threads(options.threads);
    std::optional<SceneConversion> conversion(std::in_place);
    ProgressCounter progress(options.progressSink);
    progress.begin("parsing", 0);
    conversion->scene = readScene(path, options);
    if (!conversion->scene)
        return std::nullopt;
    // The step count is taken from the parsed scene, so this phase can only begin after the null
    // check.
    progress.begin("building", countBuildSteps(*conversion->scene));
    withCsgReadErrors([&] {
        // The run is given the conversion's own times and log and ends with this lambda, before
        // the conversion is returned.
        BuildRun run(&conversion->times, *conversion->log);
        run.setProgress(&progress);
        if (options.clean) {
            conversion->boundary = evaluateSceneBoundary(*conversion->scene, run);
        } else {
            // A scene of the full language often holds thousands of small
            // solids; its unions divide space among them.
            conversion->tree =
                buildScene(*conversion->scene,
                           run.withSpatialUnions(options.frontEnd == FrontEnd::PovRay).withResultMayBeCut(false));
        }
    });
    return conversion;
}

// Pass the same clean flag the conversion was made with: convertScene fills either the tree or the
// boundary, and the other keeps its default.
IndexedMesh conversionMesh(const SceneConversion& conversion, bool clean)
{
    if (!clean)
        return buildIndexedMesh(conversion.tree);
    return buildCleanMesh(conversion.boundary.faces, conversion.boundary.exponent);
}
