// The run: convert the scene, write it (with options.clean, its clean
// surface) through the format table (and a preview picture when asked), hand
// its triangles to the caller and report the times. Any failure after the
// parse comes out as "CSG read error:" and its cause.
#include "io/povmeshreader.h"

#include <iostream>
#include <stdexcept>
#include <string>

#include <tbb/task_group.h>

#include "io/conversion.h"
#include "mesh/meshbuilder.h"
#include "output/cleanoutput.h"
#include "output/outputfile.h"
#include "output/outputformat.h"
#include "output/polygonextraction.h"
#include "preview/previewrenderer.h"
#include "util/fileutil.h"
#include "util/parallelwork.h"

namespace {

template <class Work>
void withPathInErrors(bool named, Work&& work)
{
    try {
        work();
    } catch (const OutputFileError& e) {
        if (!named)
            throw;
        throw std::runtime_error(std::string(e.what()) + " '" + e.path() + "'");
    }
}

} // namespace

bool PovMeshReader::canRead(const char* name)
{
    return hasExtension(name, ".pov");
}

bool PovMeshReader::read(const char* name, Mesh& mesh, MeshIoOptions& options)
{
    const std::string input = name ? name : "";
    const OutputFormat& format = chooseOutputFormat(options.format, options.outputPath);
    const std::string outputName =
        options.outputPath.empty() ? outputNameBeside(input, format.extension()) : options.outputPath;

    // The thread count holds for the whole run: the clean-up and the writing
    // use the pool too.
    const ThreadLimit threads(options.threads);
    std::optional<SceneConversion> conversion = convertScene(input, options);
    if (!conversion)
        return false;
    Mesh().swap(mesh);

    withCsgReadErrors([&] {
        if (options.progressSink)
            options.progressSink->report("writing", 0, 0);
        FormatOptions formatOptions;
        formatOptions.asciiStl = options.asciiStl;
        // The caller's triangles come from the tree as the file's mesh does:
        // on all cores they are made beside it, and once both are made the
        // scene and its trees are freed while the file is written.
        tbb::task_group aside;
        bool asideRunning = false;
        const auto waitAside = [&] {
            if (asideRunning) {
                asideRunning = false;
                aside.wait();
            }
        };
        const auto runAside = [&](auto&& job) {
            waitAside();
            asideRunning = true;
            aside.run(job);
        };
        const bool fromTree = !options.clean && conversion->tree;
        const bool alongside = fromTree && parallelWorkAllowed();
        try {
            if (alongside)
                runAside([&] { appendTreeToMesh(conversion->tree, mesh); });
            const IndexedMesh indexed = conversionMesh(*conversion, options.clean);
            if (alongside)
                runAside([&] {
                    conversion->tree = SpaceNodePtr();
                    conversion->scene.reset();
                });
            // A file the user named is named in its error too; the plain run's
            // messages stay as they were.
            withPathInErrors(!options.outputPath.empty(),
                             [&] { format.write(indexed, outputName, formatOptions); });
            if (!options.previewPath.empty())
                withPathInErrors(true, [&] { writePreviewFile(options.previewPath, indexed); });
            if (options.clean)
                appendMeshTriangles(indexed, mesh);
            else if (fromTree && !alongside)
                appendTreeToMesh(conversion->tree, mesh);
        } catch (...) {
            waitAside();
            throw;
        }
        waitAside();
    });

    if (options.progressSink)
        options.progressSink->finish();
    conversion->times.report(std::cout);
    return true;
}
