/*
 * Skips blanks and comments in a loop until neither follows, remembering where a search for a
 * comment's end came up empty.
 */
#include "pov/povconsumer.h"

#include <cstring>
#include <functional>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// True when `p` lies at or after `mark` (a position remembered in this text).
bool atOrAfter(const char* p, const char* mark)
{
    // std::less orders any two pointers, which a plain < does not promise; a null mark means
    // nothing is remembered yet.
    return mark != nullptr && !std::less<const char*>()(p, mark);
}

} // namespace

bool CSpaceConsumer::consume(const char*& position) const
{
    const char* p = position;
    for (;;) {
        while (isBlank(*p))
            ++p;
        if (p[0] != '/')
            break;
        if (p[1] == '/') {
            if (atOrAfter(p, noLineFeedFrom_))
                break;
            const char* lineFeed = std::strchr(p + 2, '\n');
            if (lineFeed == nullptr) {
                noLineFeedFrom_ = p;
                // p still stands on the "//", so the unfinished comment stays in the text for the
                // caller.
                break;
            }
            p = lineFeed + 1;
            continue;
        }
        if (p[1] == '*') {
            if (atOrAfter(p, noBlockEndFrom_))
                break;
            const char* end = std::strstr(p + 2, "*/");
            if (end == nullptr) {
                noBlockEndFrom_ = p;
                break;
            }
            p = end + 2;
            continue;
        }
        break;
    }
    const bool moved = p != position;
    position = p;
    return moved;
}
