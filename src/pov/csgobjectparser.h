#pragma once

#include <cstdint>

class CsgObject;
class PovContext;
class PovScanner;

// A statement parser. Parsers are stateless; nested statements are parsed
// through `registry` (in practice the PovParser).
class CsgObjectParser {
public:
    virtual ~CsgObjectParser() = default;
    // Parses one statement of type `type` at `scanner` (after its "{", or after
    // the keyword for "#declare" and "#include"). Returns a new object owned by
    // the caller, or null when the text does not match; on null the caller
    // discards the scanner it passed.
    virtual CsgObject* parse(PovContext& context, CsgObjectParser* registry, CsgObject* parent,
                             PovScanner& scanner, int32_t type) = 0;
};
