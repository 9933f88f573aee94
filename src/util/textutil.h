#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Position of the first occurrence of pattern in text at or after `from`, or
// std::string::npos. An empty pattern matches at `from` (when within the text).
// Without caseSensitive, ASCII letters match regardless of case.
std::size_t findSubstring(std::string_view text, std::string_view pattern, bool caseSensitive,
                          std::size_t from = 0);

// Pieces of text between occurrences of separator. An empty text has no pieces,
// an empty separator gives the whole text; a trailing separator adds no empty
// piece, a leading one or two adjacent ones do.
std::vector<std::string> splitString(std::string_view text, std::string_view separator,
                                     bool caseSensitive);

// First and last piece of splitString, or "" when there is none.
std::string firstPiece(std::string_view text, std::string_view separator, bool caseSensitive);
std::string lastPiece(std::string_view text, std::string_view separator, bool caseSensitive);

// Every line of text prefixed with unit repeated count times and ended with
// "\n". An empty unit or a count of 0 or less leaves the text as it is.
std::string indentLines(std::string_view text, std::string_view unit, int count);
