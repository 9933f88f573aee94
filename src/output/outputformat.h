#pragma once

// The output formats a mesh can be written in, one table entry each.

#include <string>
#include <string_view>
#include <vector>

#include "mesh/indexedmesh.h"

// What a format's writer may be told besides the mesh and the path.
struct FormatOptions {
    bool asciiStl = false;  // text rather than binary STL
};

struct OutputFormat {
    std::string_view name;                     // as given to --format, lower case
    std::vector<std::string_view> extensions;  // with the dot, lower case; the first is the default
    // Writes the mesh to path; raises on failure, leaving no partial file.
    void (*write)(const IndexedMesh& mesh, const std::string& path, const FormatOptions& options);

    std::string_view extension() const { return extensions.front(); }
};

// Every format, OBJ first.
const std::vector<OutputFormat>& outputFormats();

// The format of that name, compared without regard to case; null when none.
const OutputFormat* findOutputFormat(std::string_view name);

// The format whose extension ends path, compared without regard to case;
// null when none.
const OutputFormat* outputFormatForPath(std::string_view path);

// The format a run writes: the named one when formatName is given, else the
// one outputPath's extension names, else OBJ. Raises a clear error for an
// unknown name or an output path whose extension names no format.
const OutputFormat& chooseOutputFormat(const std::string& formatName, const std::string& outputPath);

// The output name beside an input: a final ".pov" (any case) becomes
// extension when something precedes it; otherwise extension is appended.
std::string outputNameBeside(const std::string& inputName, std::string_view extension);
