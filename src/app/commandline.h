#pragma once

#include <iosfwd>
#include <string>

#include "io/meshiooptions.h"

// The program name shown in the usage message: the last piece of the program
// path at '\' and '/', cut at its first '.'.
std::string usageName(const char* programPath);

// True when a first argument is given and not empty. Otherwise prints
// "usage: <name> <infile>" on err and returns false; the caller then ends
// with -1.
bool checkUsage(int argc, const char* const* argv, std::ostream& err);

// One run of the program: takes out the options (--help and --version end
// the run there), then converts as runConversion does with what remains.
// A bad option prints one line naming it and returns -1.
int runFacetforge(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// The plain command line with options already taken: checks it, sets the
// debug switches, converts argv[1] and reports. Returns the exit code, 0 or -1.
int runConversion(int argc, const char* const* argv, MeshIoOptions& options, std::ostream& out,
                  std::ostream& err);
