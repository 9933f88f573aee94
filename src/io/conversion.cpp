// The conversion stage: read the scene with the chosen front end, then build
// its CSG tree, timing the phases in one CsgTime. The clean mode builds with
// balanced merges.

#include "io/conversion.h"

#include <exception>
#include <iostream>

#include <tbb/task_arena.h>

#include "csg/buildsteps.h"
#include "csg/csgscene.h"
#include "pov/povparser.h"
#include "util/fileutil.h"

std::unique_ptr<CsgGroup> readPovScene(const std::string& name)
{
    const std::string text = readTextFile(name);
    if (text.empty()) {
        std::cerr << "*.pov file '" << name << "' not found, is empty or cannot be opened." << std::endl;
        return nullptr;
    }
    std::unique_ptr<CsgGroup> group;
    try {
        group.reset(parseScene(text.c_str(), name));
    } catch (const std::exception& e) {
        std::cerr << "exception occurred reading pov file : " << e.what() << std::endl;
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
    case FrontEnd::PovRay:
        // The full-language front end (src/povray) is called here.
        throw std::runtime_error("the --povray front end is not built in");
    }
    throw std::logic_error("unknown front end");
}

std::optional<SceneConversion> convertScene(const std::string& path, const MeshIoOptions& options)
{
    std::optional<SceneConversion> conversion(std::in_place);
    ProgressCounter progress(options.progressSink);
    progress.begin("parsing", 0);
    conversion->scene = readScene(path, options);
    if (!conversion->scene)
        return std::nullopt;
    progress.begin("building", countBuildSteps(*conversion->scene));
    withCsgReadErrors([&] {
        BuildRun base(&conversion->times, *conversion->log);
        const BuildRun run = base.setProgress(&progress).withBalancedMerges(options.clean);
        // Parallel builds use the cores the options allow (0: all).
        if (options.threads > 0) {
            tbb::task_arena arena(options.threads);
            conversion->tree = arena.execute([&] { return buildScene(*conversion->scene, run); });
        } else {
            conversion->tree = buildScene(*conversion->scene, run);
        }
    });
    return conversion;
}
