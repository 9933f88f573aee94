#pragma once

#include "pov/csgobjectparser.h"

// "#declare Name = value": a real, a vector or a whole statement. The name is
// (re)defined in the context and the statement yields a CsgNull. A declared
// object belongs to the context (and later the scene), not to any group.
class PovDeclareParser : public CsgObjectParser {
public:
    CsgObject* parse(PovContext& context, CsgObjectParser* registry, CsgObject* parent,
                     PovScanner& scanner, int32_t type) override;
};
