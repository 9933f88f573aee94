#pragma once

// Options passed to the mesh readers and writers. A default-constructed value
// is the plain run: the subset front end, an OBJ beside the input, no
// clean-up, all cores.

#include <string>
#include <vector>

#include "util/progress.h"

enum class FrontEnd {
    Subset,  // the scene subset read by src/pov
    PovRay,  // the full scene language (--povray)
};

struct MeshIoOptions {
    FrontEnd frontEnd = FrontEnd::Subset;
    std::vector<std::string> includePaths;  // --include-path, searched in order
    int segments = 16;                      // tessellation of curved shapes (--segments)
    long long maxLoopIterations = 10000000; // of all loops of a --povray scene (--max-iterations)

    std::string outputPath;  // empty: beside the input with the format's extension
    std::string format;      // empty: from outputPath's extension, else "obj"
    bool asciiStl = false;   // --ascii
    bool clean = false;      // --clean: watertight, welded, re-joined mesh

    bool quiet = false;       // nothing on standard output
    int progress = -1;        // -1: when standard error is a terminal, 0 off, 1 on
    Progress* progressSink = nullptr;  // where the conversion reports; none: silent
    std::string previewPath;  // --preview FILE.png
    int threads = 0;          // 0: all cores
    long long memoryLimit = -1; // --memory-limit in bytes; 0: none, -1: from the free memory
};
