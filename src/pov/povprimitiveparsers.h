#pragma once

#include "pov/csgobjectparser.h"

// Parsers of the primitives' arguments, between the statement's "{" and its
// modifiers. Each returns null (without a message) when a required argument
// or comma is missing; errors of the readers and of the objects' constructors
// propagate.

// vector centre, ",", real radius, optional integer resolution
class PovSphereParser : public CsgObjectParser {
public:
    CsgObject* parse(PovContext& context, CsgObjectParser* registry, CsgObject* parent,
                     PovScanner& scanner, int32_t type) override;
};

// vector normal, ",", real distance
class PovPlaneParser : public CsgObjectParser {
public:
    CsgObject* parse(PovContext& context, CsgObjectParser* registry, CsgObject* parent,
                     PovScanner& scanner, int32_t type) override;
};

// vector corner, ",", vector corner: box, pyramid and wedge alike, each
// parser making its own kind of CsgPolyhedron.
template <class Solid>
class PovCornerBoxParserT : public CsgObjectParser {
public:
    CsgObject* parse(PovContext& context, CsgObjectParser* registry, CsgObject* parent,
                     PovScanner& scanner, int32_t type) override;
};

class CsgBox;
class CsgPyramid;
class CsgWedge;
using PovBoxParser = PovCornerBoxParserT<CsgBox>;
using PovPyramidParser = PovCornerBoxParserT<CsgPyramid>;
using PovWedgeParser = PovCornerBoxParserT<CsgWedge>;

// vector base, ",", vector cap, ",", real radius, optional "open", optional
// integer segments followed by optional integer secondCount
class PovCylinderParser : public CsgObjectParser {
public:
    CsgObject* parse(PovContext& context, CsgObjectParser* registry, CsgObject* parent,
                     PovScanner& scanner, int32_t type) override;
};

// vector base, ",", real baseRadius, ",", vector cap, ",", real capRadius,
// then the optional items of the cylinder
class PovConeParser : public CsgObjectParser {
public:
    CsgObject* parse(PovContext& context, CsgObjectParser* registry, CsgObject* parent,
                     PovScanner& scanner, int32_t type) override;
};

// real majorRadius, ",", real minorRadius
class PovTorusParser : public CsgObjectParser {
public:
    CsgObject* parse(PovContext& context, CsgObjectParser* registry, CsgObject* parent,
                     PovScanner& scanner, int32_t type) override;
};
