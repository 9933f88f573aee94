#pragma once

// The command line's options. Arguments that begin with "--", and "-o", are
// options wherever they stand, up to a lone "--"; an option that takes a
// value takes the next argument (or the text after '='). What remains keeps
// the positional meaning of the plain command line: the input, an ignored
// second argument and "-debug" as the third.

#include <stdexcept>
#include <string>
#include <vector>

#include "io/meshiooptions.h"

struct ProgramOptions {
    MeshIoOptions mesh;
    // argv[0] followed by the arguments that are not options, in order.
    std::vector<std::string> positional;
    bool help = false;
    bool version = false;
};

// A command line that cannot be parsed: the message names the problem.
class CommandLineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raises CommandLineError for an unknown option, a missing or bad value.
ProgramOptions parseProgramOptions(int argc, const char* const* argv);

// Checks the outputs against the input (the positional argument after
// argv[0]): the output format must be known, and neither -o nor --preview
// may name the input, nor both the same file. Raises CommandLineError.
void checkOutputs(const ProgramOptions& options);

// One line per option, for --help.
std::string optionsHelp(const std::string& programName);

// "facetforge <version>", for --version.
std::string versionText();
