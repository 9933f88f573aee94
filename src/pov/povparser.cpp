// Statement dispatch. There is no token stream: a statement is recognised by
// its keyword on a copy of the scanner, its own parser reads the arguments or
// children after the "{", the modifiers and the "}" follow, and only a whole
// statement is committed back to the caller's scanner. A statement that does
// not parse gives null, which ends the enclosing list; at the top of a text
// that leaves the rest unread, and a warning says where.
#include "pov/povparser.h"

#include <functional>
#include <iostream>
#include <ostream>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "csg/csggroup.h"
#include "pov/povconsumer.h"
#include "pov/povcontext.h"
#include "pov/povdeclareparser.h"
#include "pov/povgroupparser.h"
#include "pov/povincludeparser.h"
#include "pov/povmodifiers.h"
#include "pov/povprimitiveparsers.h"
#include "pov/povscanner.h"
#include "pov/povscenesettingparsers.h"
#include "util/formatstring.h"

namespace {

struct StatementKeyword {
    const char* word;
    int32_t type;
};

// Tried in this order; every match is a whole word, so the order is not seen.
constexpr StatementKeyword STATEMENT_KEYWORDS[] = {
    {"sphere", CSG_SPHERE},
    {"plane", CSG_PLANE},
    {"box", CSG_BOX},
    {"cylinder", CSG_CYLINDER},
    {"cone", CSG_CONE},
    {"torus", CSG_TORUS},
    {"pyramid", CSG_PYRAMID},
    {"wedge", CSG_WEDGE},
    {"inverse", CSG_INVERSE},
    {"object", CSG_OBJECT},
    {"union", CSG_UNION},
    {"intersection", CSG_INTERSECTION},
    {"difference", CSG_DIFFERENCE},
    {"symmetric_difference", CSG_SYMMETRIC_DIFFERENCE},
    {"merge", CSG_MERGE},
    {"camera", CSG_CAMERA},
    {"light_source", CSG_LIGHT_SOURCE},
    {"pigment", CSG_PIGMENT},
    {"finish", CSG_FINISH},
    {"global_settings", CSG_GLOBAL_SETTINGS},
    {"default", CSG_DEFAULT},
    {"texture", CSG_TEXTURE},
    {"background", CSG_BACKGROUND},
    {"material", CSG_MATERIAL},
    {"#declare", CSG_DECLARE},
    {"#include", CSG_INCLUDE},
    {"_reconstruct", CSG_RECONSTRUCT},
};

constexpr const char* RESERVED_WORDS[] = {
    "scale", "rotate", "translate", "sphere", "plane", "box", "cylinder", "cone", "torus",
    "wedge", "pyramid", "fncylinder", "model", "height_map", "inverse", "object", "union",
    "intersection", "difference", "symmetric_difference", "merge", "_reconstruct", "camera",
    "light_source", "pigment", "finish", "material", "global_settings", "default", "texture",
    "background", "#declare", "#include",
};

// Counts one level of statement nesting while a statement is parsed, so that
// hostile input (100,000 nested "union {") ends in an error, not a stack overflow.
class NestingLevel {
public:
    explicit NestingLevel(PovContext& context) : context_(context)
    {
        if (context_.nestingDepth >= PovContext::MAX_NESTING_DEPTH)
            throw std::runtime_error(formatString("statements nested deeper than %d levels",
                                                  PovContext::MAX_NESTING_DEPTH));
        ++context_.nestingDepth;
    }
    ~NestingLevel() { --context_.nestingDepth; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

private:
    PovContext& context_;
};

// Makes `text` the context's current source for the duration of its parse.
class SourceScope {
public:
    SourceScope(PovContext& context, const std::string& name, const char* text)
        : context_(context), saved_(std::exchange(context.source, PovContext::Source{name, text, nullptr}))
    {
    }
    ~SourceScope() { context_.source = std::move(saved_); }
    SourceScope(const SourceScope&) = delete;
    SourceScope& operator=(const SourceScope&) = delete;

private:
    PovContext& context_;
    PovContext::Source saved_;
};

// 1-based line and column of `at`; LF, CR LF and a lone CR each end a line.
std::pair<int, int> lineAndColumn(const char* start, const char* at)
{
    int line = 1, column = 1;
    for (const char* p = start; p != at; ++p) {
        if (*p == '\n' || (*p == '\r' && p[1] != '\n')) {
            ++line;
            column = 1;
        } else if (*p != '\r') {
            ++column;
        }
    }
    return {line, column};
}

// The word at a position, quoted, for the warning.
std::string describeWord(const char* at)
{
    if (*at == '\0')
        return "end of file";
    if (at[0] == '/' && (at[1] == '*' || at[1] == '/'))
        return std::string("'") + at[0] + at[1] + "'";
    constexpr std::ptrdiff_t longest = 40;
    const char* end = at;
    if (*end == '#')
        ++end;
    while (isIdentifierChar(*end) && end - at < longest)
        ++end;
    const bool cut = end - at == longest && isIdentifierChar(*end);
    if (end == at || (end == at + 1 && *at == '#'))
        end = at + 1; // a single other character
    std::string word;
    for (const char* p = at; p != end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        word += (c >= 0x20 && c < 0x7f) ? std::string(1, *p) : formatString("\\x%02X", c);
    }
    return "'" + word + (cut ? "..." : "") + "'";
}

// True when nothing but white space and comments is left. A "//" comment that
// runs to the end of the text without a line feed counts as a comment here,
// though the statement reader does not skip it.
bool onlyCommentsRemain(PovScanner rest)
{
    rest.consume();
    if (rest.atEnd())
        return true;
    if (rest.matchText("//", false)) {
        while (!rest.atEnd() && rest.current() != '\n')
            rest.advance();
        return rest.atEnd();
    }
    return false;
}

void warnIfStopped(PovContext& context, const PovScanner& scanner)
{
    if (onlyCommentsRemain(scanner))
        return;
    PovScanner rest = scanner;
    rest.consume();
    const char* at = rest.position();
    // The deepest point where a statement failed says more than the start of
    // the top-level statement that contains it.
    if (context.source.stop != nullptr && std::less<const char*>()(at, context.source.stop))
        at = context.source.stop;
    const auto [line, column] = lineAndColumn(context.source.start, at);
    if (context.warnings != nullptr) {
        *context.warnings << "warning: " << context.source.name << ':' << line << ':' << column
                          << ": statement not understood near " << describeWord(at)
                          << "; the rest of the file is ignored" << std::endl;
    }
}

} // namespace

PovParser::PovParser()
{
    registry_[CSG_SPHERE] = std::make_unique<PovSphereParser>();
    registry_[CSG_PLANE] = std::make_unique<PovPlaneParser>();
    registry_[CSG_BOX] = std::make_unique<PovBoxParser>();
    registry_[CSG_CYLINDER] = std::make_unique<PovCylinderParser>();
    registry_[CSG_CONE] = std::make_unique<PovConeParser>();
    registry_[CSG_TORUS] = std::make_unique<PovTorusParser>();
    registry_[CSG_PYRAMID] = std::make_unique<PovPyramidParser>();
    registry_[CSG_WEDGE] = std::make_unique<PovWedgeParser>();
    for (int32_t group : {CSG_OBJECT, CSG_INVERSE, CSG_UNION, CSG_INTERSECTION, CSG_DIFFERENCE,
                          CSG_MERGE, CSG_SYMMETRIC_DIFFERENCE, CSG_RECONSTRUCT})
        registry_[group] = std::make_unique<PovGroupParser>();
    registry_[CSG_CAMERA] = std::make_unique<PovCameraParser>();
    registry_[CSG_LIGHT_SOURCE] = std::make_unique<PovLightSourceParser>();
    registry_[CSG_PIGMENT] = std::make_unique<PovPigmentParser>();
    registry_[CSG_FINISH] = std::make_unique<PovFinishParser>();
    registry_[CSG_MATERIAL] = std::make_unique<PovMaterialParser>();
    registry_[CSG_GLOBAL_SETTINGS] = std::make_unique<PovGlobalSettingsParser>();
    registry_[CSG_DEFAULT] = std::make_unique<PovDefaultSpecParser>();
    registry_[CSG_TEXTURE] = std::make_unique<PovTextureParser>();
    registry_[CSG_BACKGROUND] = std::make_unique<PovBackgroundParser>();
    registry_[CSG_DECLARE] = std::make_unique<PovDeclareParser>();
    registry_[CSG_INCLUDE] = std::make_unique<PovIncludeParser>();
}

PovParser::~PovParser() = default;

int32_t PovParser::recogniseStatement(PovScanner& scanner)
{
    for (const StatementKeyword& keyword : STATEMENT_KEYWORDS) {
        if (scanner.matchKeyword(keyword.word))
            return keyword.type;
    }
    return CSG_NONE;
}

CsgObject* PovParser::parse(PovContext& context, CsgObjectParser* registry, CsgObject* parent,
                            PovScanner& scanner, int32_t type)
{
    if (type != CSG_NONE) {
        const auto it = registry_.find(type);
        return it == registry_.end() ? nullptr
                                     : it->second->parse(context, registry, parent, scanner, type);
    }

    // The keyword stays consumed even when the statement fails: an enclosing
    // group then reads its modifiers and closing brace after it.
    const int32_t statement = recogniseStatement(scanner);
    if (statement == CSG_NONE)
        return nullptr;
    PovScanner body = scanner;
    NestingLevel level(context);

    if (statement == CSG_DECLARE || statement == CSG_INCLUDE) {
        CsgObject* object = parse(context, registry, parent, body, statement);
        if (object != nullptr)
            scanner = body;
        return object;
    }

    body.consume();
    if (!body.matchText("{", true)) {
        context.noteStop(body.position());
        return nullptr;
    }
    std::unique_ptr<CsgObject> object(parse(context, registry, parent, body, statement));
    if (!object) {
        body.consume();
        context.noteStop(body.position());
        return nullptr;
    }
    if (!object->isSceneSetting()) {
        readModifiers(context, body, object->transforms);
        body.consume();
        if (!body.matchText("}", true)) {
            context.noteStop(body.position());
            return nullptr;
        }
    }
    scanner = body;
    return object.release();
}

void definePredefinedSymbols(PovContext& context)
{
    for (const char* word : RESERVED_WORDS)
        context.define(word, PovValue::reserved(word));
    context.define("x", PovValue::ofVector({1.0f, 0.0f, 0.0f}));
    context.define("y", PovValue::ofVector({0.0f, 1.0f, 0.0f}));
    context.define("z", PovValue::ofVector({0.0f, 0.0f, 1.0f}));
}

CsgGroup* parseSceneText(PovContext& context, const char* text, const std::string& name)
{
    if (text == nullptr)
        return nullptr;
    PovParser parser;
    PovGroupParser groupParser;
    CSpaceConsumer consumer;
    PovScanner scanner(text, &consumer);
    definePredefinedSymbols(context);
    SourceScope source(context, name, text);
    std::unique_ptr<CsgObject> group(groupParser.parse(context, &parser, nullptr, scanner, CSG_UNION));
    warnIfStopped(context, scanner);
    return static_cast<CsgGroup*>(group.release());
}

CsgGroup* parseScene(const char* text)
{
    return parseScene(text, "<scene>");
}

CsgGroup* parseScene(const char* text, const std::string& fileName)
{
    return parseScene(text, fileName, std::cerr);
}

CsgGroup* parseScene(const char* text, const std::string& fileName, std::ostream& warnings)
{
    PovContext context;
    context.warnings = &warnings;
    std::unique_ptr<CsgGroup> group(parseSceneText(context, text, fileName));
    if (group) {
        for (std::unique_ptr<CsgObject>& object : context.releaseDeclared())
            group->adoptDeclared(std::move(object));
    }
    return group.release();
}
