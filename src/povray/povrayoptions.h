#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// What the scene reader takes from the command line.
struct PovrayOptions {
    // Searched after the scene's own folder, before the standard include folder.
    std::vector<std::string> includePaths;
    // The standard include folder; empty to search none.
    std::string standardIncludePath = "/usr/share/povray-3.7/include";
    int segments = 16;                    // tessellation of curved shapes
    long long maxLoopIterations = 10000000; // rounds of all #while and #for loops together
    int maxMacroDepth = 200;               // macros and includes open at once
    std::ostream* messages = nullptr;      // #debug, warnings and notes; standard error when null
};
