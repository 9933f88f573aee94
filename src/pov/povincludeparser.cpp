/*
 * Reads a quoted path, loads that file and parses its text with the caller's context, so names
 * declared inside it are known to the including text afterwards. The nesting count in the context
 * is checked before the file is read and raised while its text is parsed.
 */
#include "pov/povincludeparser.h"

#include <memory>
#include <stdexcept>

#include "csg/csggroup.h"
#include "pov/povcontext.h"
#include "pov/povparser.h"
#include "pov/povscanner.h"
#include "util/fileutil.h"
#include "util/formatstring.h"

namespace {

// Counts one level of file nesting for as long as an included text is parsed.
class IncludeLevel {
public:
    explicit IncludeLevel(PovContext& context) : context_(context) { ++context_.includeDepth; }
    // Runs on an exception too, so the count always returns to its earlier value.
    ~IncludeLevel() { --context_.includeDepth; }
    IncludeLevel(const IncludeLevel&) = delete;
    IncludeLevel& operator=(const IncludeLevel&) = delete;

private:
    PovContext& context_;
};

} // namespace

CsgObject* PovIncludeParser::parse(PovContext& context, CsgObjectParser* registry, CsgObject*,
                                   PovScanner& scanner, int32_t)
{
    if (registry == nullptr)
        return nullptr;
    while (scanner.current() != '"' && !scanner.atEnd()) {
        if (!scanner.consume())
            scanner.advance();
    }
    if (scanner.atEnd())
        throw std::runtime_error("parsing #include syntax error : expected opening quote");
    scanner.advance();
    std::string path;
    for (;;) {
        const char c = scanner.current();
        if (c == '\0')
            throw std::runtime_error("parsing #include error : unexpected end of file");
        if (c == '"')
            break;
        if (c == '\n' || c == '\r')
            throw std::runtime_error(
                "parsing #include syntax error : illegal new line/carriage return in path");
        path += c;
        scanner.advance();
    }
    scanner.advance();

    // At depth 63 one more file is still read; at 64 this raises, which also ends a file that
    // includes itself.
    if (context.includeDepth >= PovContext::MAX_INCLUDE_DEPTH)
        throw std::runtime_error(formatString("#include : nesting deeper than %d files (include cycle?)",
                                              PovContext::MAX_INCLUDE_DEPTH));
    const std::string content = readTextFile(path);
    if (content.empty())
        throw std::runtime_error("#include : file is not found or empty");
    IncludeLevel level(context);
    // The text is passed as a bare pointer, so content must stay alive until the call returns.
    return parseSceneText(context, content.c_str(), path);
}
