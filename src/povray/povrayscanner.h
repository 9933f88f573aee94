#pragma once

#include <string>
#include <vector>

#include "povray/povraytoken.h"

// Splits the text of one file into tokens, ending with one End token. Line and
// block comments (block comments nest) are dropped. Throws PovrayError, named
// by fileName, for an unterminated string or comment or a character the
// language does not use.
std::vector<PovrayToken> scanPovrayText(const std::string& text, int fileIndex,
                                        const std::string& fileName);
