#pragma once

#include "pov/csgobjectparser.h"

// The CSG groups and "object". A group's children are the statements up to
// the first one that does not parse; scene settings among them are dropped.
// "object" holds exactly one statement, or a reference to a declared object
// named by an identifier.
class PovGroupParser : public CsgObjectParser {
public:
    CsgObject* parse(PovContext& context, CsgObjectParser* registry, CsgObject* parent,
                     PovScanner& scanner, int32_t type) override;
};
