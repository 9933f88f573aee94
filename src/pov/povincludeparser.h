#pragma once

#include "pov/csgobjectparser.h"

// "#include "path"": parses the named file into the same context and yields
// the union of its statements. The path is used as written (relative to the
// working directory). Includes nest up to PovContext::MAX_INCLUDE_DEPTH files.
class PovIncludeParser : public CsgObjectParser {
public:
    CsgObject* parse(PovContext& context, CsgObjectParser* registry, CsgObject* parent,
                     PovScanner& scanner, int32_t type) override;
};
