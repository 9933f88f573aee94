// The run: convert the scene, write it (or, with options.clean, its clean
// surface) through the format table, hand its triangles to the caller and
// report the times. Any failure after the
// parse comes out as "CSG read error:" and its cause.
#include "io/povmeshreader.h"

#include <iostream>

#include "clean/cleansurface.h"
#include "io/conversion.h"
#include "mesh/meshbuilder.h"
#include "output/cleanoutput.h"
#include "output/outputformat.h"
#include "output/polygonextraction.h"
#include "util/fileutil.h"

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

    std::optional<SceneConversion> conversion = convertScene(input, options);
    if (!conversion)
        return false;
    Mesh().swap(mesh);

    withCsgReadErrors([&] {
        FormatOptions formatOptions;
        formatOptions.asciiStl = options.asciiStl;
        if (options.clean) {
            const IndexedMesh clean = buildCleanMesh(conversion->tree);
            format.write(clean, outputName, formatOptions);
            appendMeshTriangles(clean, mesh);
        } else {
            format.write(buildIndexedMesh(conversion->tree), outputName, formatOptions);
            if (conversion->tree)
                appendTreeToMesh(conversion->tree, mesh);
        }
    });

    conversion->times.report(std::cout);
    return true;
}
