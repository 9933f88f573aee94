#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>

#include "pov/csgobjectparser.h"

class CsgGroup;
class PovContext;

// The registry of statement parsers and the dispatch of one statement.
//
// A statement is its keyword, "{", what its own parser reads, the modifiers
// and "}" (scene settings skip their block whole; "#declare" and "#include"
// have no braces). Every step works on a copy of the scanner, so a statement
// that does not parse leaves the caller's position where it was, and the
// enclosing statement list simply ends there.
class PovParser : public CsgObjectParser {
public:
    PovParser();
    ~PovParser() override;

    // Type CSG_NONE: one statement at the scanner. Any other type: the parser
    // registered under it (null when there is none). Throws when statements
    // nest deeper than PovContext::MAX_NESTING_DEPTH.
    CsgObject* parse(PovContext& context, CsgObjectParser* registry, CsgObject* parent,
                     PovScanner& scanner, int32_t type) override;

    // The statement keyword at the scanner (whole word, any case), moving past
    // it; CSG_NONE (and no move) when there is none.
    static int32_t recogniseStatement(PovScanner& scanner);

private:
    std::map<int32_t, std::unique_ptr<CsgObjectParser>> registry_;
};

// Defines the reserved words (as VALUE_RESERVED) and the vectors x, y, z,
// replacing whatever the names held. Done at the start of every text.
void definePredefinedSymbols(PovContext& context);

// Parses a text into its top-level CSG_UNION group (never null for a text;
// null for a null text), owned by the caller; declared objects stay in the
// context. The text ends at its first NUL. When the statements stop before
// the end of the text, one warning naming `name`, the line, the column and
// the word where reading stopped goes to context.warnings.
CsgGroup* parseSceneText(PovContext& context, const char* text,
                         const std::string& name = "<scene>");

// Parses a whole scene with a context of its own; the group returned also
// owns the declared objects. `fileName` only names the text in the warning
// (standard error unless `warnings` is given). Errors propagate as
// std::runtime_error.
CsgGroup* parseScene(const char* text);
CsgGroup* parseScene(const char* text, const std::string& fileName);
CsgGroup* parseScene(const char* text, const std::string& fileName, std::ostream& warnings);
