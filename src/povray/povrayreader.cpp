/*
 * Runs a fresh parser over one scene file and returns its union.
 */
#include "povray/povrayreader.h"

#include "povray/povrayparser.h"

std::unique_ptr<CsgGroup> readPovrayScene(const std::string& path, const PovrayOptions& options)
{
    PovrayParser parser(options);
    return parser.parseFile(path);
}
