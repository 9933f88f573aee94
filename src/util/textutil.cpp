/*
 * Searches, splits and indents text by bytes. findSubstring() does the matching, splitString()
 * cuts at its matches, and the piece and indent functions build on that split.
 */
#include "util/textutil.h"

namespace {

char lowerAscii(char ch)
{
    // Bytes outside A to Z pass unchanged, whatever the locale.
    return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

bool sameChar(char x, char y, bool caseSensitive)
{
    return caseSensitive ? x == y : lowerAscii(x) == lowerAscii(y);
}

} // namespace

std::size_t findSubstring(std::string_view text, std::string_view pattern, bool caseSensitive,
                          std::size_t from)
{
    if (from > text.size())
        return std::string::npos;
    if (pattern.empty())
        return from;
    // Without this check the unsigned subtraction below would wrap to a huge last position and the
    // loop would read past the text.
    if (pattern.size() > text.size())
        return std::string::npos;
    const std::size_t last = text.size() - pattern.size();
    for (std::size_t pos = from; pos <= last; ++pos) {
        std::size_t k = 0;
        while (k < pattern.size() && sameChar(text[pos + k], pattern[k], caseSensitive))
            ++k;
        if (k == pattern.size())
            return pos;
    }
    return std::string::npos;
}

std::vector<std::string> splitString(std::string_view text, std::string_view separator,
                                     bool caseSensitive)
{
    std::vector<std::string> pieces;
    if (text.empty())
        return pieces;
    // An empty separator would match at pos without moving it on, and the loop below would never
    // end.
    if (separator.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    std::size_t pos = 0;
    // For "a,b," the matches at 1 and 3 give "a" and "b"; pos is then 4, the size, so no empty
    // piece follows.
    while (pos < text.size()) {
        const std::size_t found = findSubstring(text, separator, caseSensitive, pos);
        if (found == std::string::npos) {
            pieces.emplace_back(text.substr(pos));
            break;
        }
        pieces.emplace_back(text.substr(pos, found - pos));
        pos = found + separator.size();
    }
    return pieces;
}

std::string firstPiece(std::string_view text, std::string_view separator, bool caseSensitive)
{
    std::vector<std::string> pieces = splitString(text, separator, caseSensitive);
    return pieces.empty() ? std::string() : std::move(pieces.front());
}

std::string lastPiece(std::string_view text, std::string_view separator, bool caseSensitive)
{
    std::vector<std::string> pieces = splitString(text, separator, caseSensitive);
    return pieces.empty() ? std::string() : std::move(pieces.back());
}

std::string indentLines(std::string_view text, std::string_view unit, int count)
{
    if (unit.empty() || count <= 0)
        return std::string(text);
    std::string prefix;
    for (int i = 0; i < count; ++i)
        prefix.append(unit);
    std::string out;
    // Splitting drops the newlines and the loop puts one after each line, so a last line without
    // one gains it. Blank lines inside the text get the prefix too.
    for (const std::string& line : splitString(text, "\n", true)) {
        out += prefix;
        out += line;
        out += '\n';
    }
    return out;
}
