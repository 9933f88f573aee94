/*
 * Maps a format name or a path's extension to the function that writes it, through one table.
 * chooseOutputFormat asks findOutputFormat when a name is given and outputFormatForPath when only
 * a path is, and both walk outputFormats() in order, so the first match wins. The functions in the
 * unnamed namespace bring the differing writers to one signature, which lets the table hold plain
 * function pointers.
 */
#include "output/outputformat.h"

#include <stdexcept>

#include <strings.h>

#include "output/objwriter.h"
#include "output/offwriter.h"
#include "output/plywriter.h"
#include "output/stlwriter.h"
#include "output/threemfwriter.h"
#include "util/fileutil.h"

namespace {

void writeObj(const IndexedMesh& mesh, const std::string& path, const FormatOptions&)
{
    // Flat shading with texture coordinates, winding as stored.
    const ObjWriteOptions options{true, true, true, false, false};
    writeObjFile(path, options, mesh);
}

void writeStl(const IndexedMesh& mesh, const std::string& path, const FormatOptions& options)
{
    writeStlFile(path, mesh, options.asciiStl);
}

void writePly(const IndexedMesh& mesh, const std::string& path, const FormatOptions&)
{
    writePlyFile(path, mesh);
}

void writeOff(const IndexedMesh& mesh, const std::string& path, const FormatOptions&)
{
    writeOffFile(path, mesh);
}

void writeThreeMf(const IndexedMesh& mesh, const std::string& path, const FormatOptions&)
{
    writeThreeMfFile(path, mesh);
}

// The sizes are compared first because strncasecmp is bounded by a's length alone, and a
// string_view need not end in a NUL.
bool sameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool endsWith(std::string_view text, std::string_view end)
{
    // The size test must come first: without it the subtraction would wrap for a text shorter than
    // end.
    return text.size() >= end.size() && sameText(text.substr(text.size() - end.size()), end);
}

} // namespace

const std::vector<OutputFormat>& outputFormats()
{
    // Built on the first call and kept until exit, so pointers to entries stay valid. The first
    // entry is also the default format.
    static const std::vector<OutputFormat> formats = {
        {"obj", {".obj"}, writeObj},
        {"stl", {".stl"}, writeStl},
        {"ply", {".ply"}, writePly},
        {"off", {".off"}, writeOff},
        {"3mf", {".3mf"}, writeThreeMf},
    };
    return formats;
}

const OutputFormat* findOutputFormat(std::string_view name)
{
    for (const OutputFormat& format : outputFormats())
        if (sameText(format.name, name))
            return &format;
    return nullptr;
}

const OutputFormat* outputFormatForPath(std::string_view path)
{
    for (const OutputFormat& format : outputFormats())
        for (std::string_view extension : format.extensions)
            if (path.size() > extension.size() && endsWith(path, extension))
                return &format;
    return nullptr;
}

const OutputFormat& chooseOutputFormat(const std::string& formatName, const std::string& outputPath)
{
    // A given name outranks the path: "stl" with "part.obj" writes STL. An unknown name raises
    // instead of falling back to the extension.
    if (!formatName.empty()) {
        if (const OutputFormat* format = findOutputFormat(formatName))
            return *format;
        throw std::runtime_error("unknown output format '" + formatName + "'");
    }
    if (!outputPath.empty()) {
        if (const OutputFormat* format = outputFormatForPath(outputPath))
            return *format;
        throw std::runtime_error("no output format has the extension of '" + outputPath + "'");
    }
    return outputFormats().front();
}

std::string outputNameBeside(const std::string& inputName, std::string_view extension)
{
    // "part.pov" keeps its first 8 - 4 = 4 characters and becomes "part.obj", while a bare ".pov"
    // becomes ".pov.obj".
    if (inputName.size() > 4 && hasExtension(inputName.c_str(), ".pov"))
        return inputName.substr(0, inputName.size() - 4).append(extension);
    return std::string(inputName).append(extension);
}
