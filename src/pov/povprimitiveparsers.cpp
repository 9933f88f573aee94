/*
 * Turns the argument text of a primitive into a new Csg object. The parsers chain their reads with
 * ||, so reading goes left to right and stops at the first missing vector, comma or number;
 * PovParser::parse hands in a copy of its scanner and notes where that copy stopped. Modifiers and
 * the closing brace are left unread, and the raw pointer returned belongs to the caller.
 */
#include "pov/povprimitiveparsers.h"

#include <vector>

#include "csg/csgcone.h"
#include "csg/csgcylinder.h"
#include "csg/csgnull.h"
#include "csg/csgpolyhedron.h"
#include "csg/csgsphere.h"
#include "pov/povcontext.h"
#include "pov/povscanner.h"

namespace {

bool readComma(PovScanner& scanner)
{
    scanner.consume();
    return scanner.matchText(",", false);
}

// The first three components; a missing one is 0.
Vec3 toPoint(const std::vector<float>& v)
{
    // Vectors can have any length: "<1, 2>" gives (1, 2, 0), "<>" gives the origin, and components
    // after the third are ignored.
    return Vec3(v.size() > 0 ? v[0] : 0.0f, v.size() > 1 ? v[1] : 0.0f, v.size() > 2 ? v[2] : 0.0f);
}

bool readPoint(const PovContext& context, PovScanner& scanner, Vec3& point)
{
    std::vector<float> vector;
    if (!scanner.readVector(context, vector))
        return false;
    point = toPoint(vector);
    return true;
}

bool readCorners(const PovContext& context, PovScanner& scanner, Vec3& minCorner, Vec3& maxCorner)
{
    Vec3 a, b;
    if (!readPoint(context, scanner, a) || !readComma(scanner) || !readPoint(context, scanner, b))
        return false;
    // The corners may be written in either order, because the solid is built from the min and max
    // of the pair.
    minCorner = min(a, b);
    maxCorner = max(a, b);
    return true;
}

// The optional tail of a cylinder or cone: "open", then segments, then
// secondCount (only after segments).
struct RoundOptions {
    bool open = false;
    int32_t segments = CsgCylinder::DEFAULT_SEGMENTS;
    int32_t secondCount = 1;
};

RoundOptions readRoundOptions(const PovContext& context, PovScanner& scanner)
{
    RoundOptions options;
    // For "open 12 4" the result is open, 12 segments and a secondCount of 4. No commas separate
    // these items, and "open" is looked for only before the numbers.
    options.open = scanner.matchKeyword("open");
    // readInteger leaves its target alone when it finds no integer, so the defaults stand.
    if (scanner.readInteger(context, options.segments))
        scanner.readInteger(context, options.secondCount);
    return options;
}

} // namespace

CsgObject* PovSphereParser::parse(PovContext& context, CsgObjectParser*, CsgObject* parent,
                                  PovScanner& scanner, int32_t)
{
    Vec3 centre;
    double radius = 0.0;
    if (!readPoint(context, scanner, centre) || !readComma(scanner) ||
        !scanner.readReal(context, radius))
        return nullptr;
    int32_t resolution = CsgSphere::DEFAULT_RESOLUTION;
    // The result is ignored because the resolution is optional. In "<0, 0, 0>, 1 scale <2, 2, 2>"
    // the reserved word is not a real, so the default stays and "scale" is left for readModifiers.
    scanner.readInteger(context, resolution);
    return new CsgSphere(parent, centre, radius, resolution);
}

CsgObject* PovPlaneParser::parse(PovContext& context, CsgObjectParser*, CsgObject* parent,
                                 PovScanner& scanner, int32_t)
{
    std::vector<float> normal;
    double distance = 0.0;
    if (!scanner.readVector(context, normal) || !readComma(scanner) ||
        !scanner.readReal(context, distance))
        return nullptr;
    return new CsgPlane(parent, normal, distance);
}

template <class Solid>
CsgObject* PovCornerBoxParserT<Solid>::parse(PovContext& context, CsgObjectParser*, CsgObject* parent,
                                             PovScanner& scanner, int32_t)
{
    Vec3 minCorner, maxCorner;
    if (!readCorners(context, scanner, minCorner, maxCorner))
        return nullptr;
    return new Solid(parent, minCorner, maxCorner);
}

// The template's body is defined only in this source file, so each solid that uses it needs an
// instantiation here; without one, other sources that create its parser would not link.
template class PovCornerBoxParserT<CsgBox>;
template class PovCornerBoxParserT<CsgPyramid>;
template class PovCornerBoxParserT<CsgWedge>;

CsgObject* PovCylinderParser::parse(PovContext& context, CsgObjectParser*, CsgObject* parent,
                                    PovScanner& scanner, int32_t)
{
    Vec3 base, cap;
    double radius = 0.0;
    if (!readPoint(context, scanner, base) || !readComma(scanner) ||
        !readPoint(context, scanner, cap) || !readComma(scanner) ||
        !scanner.readReal(context, radius))
        return nullptr;
    const RoundOptions options = readRoundOptions(context, scanner);
    return new CsgCylinder(parent, base, cap, radius, options.open, options.segments,
                           options.secondCount);
}

CsgObject* PovConeParser::parse(PovContext& context, CsgObjectParser*, CsgObject* parent,
                                PovScanner& scanner, int32_t)
{
    Vec3 base, cap;
    double baseRadius = 0.0, capRadius = 0.0;
    // The radii alternate with the points: "<0, 0, 0>, 2, <0, 5, 0>, 0.5" gives a baseRadius of 2
    // and a capRadius of 0.5.
    if (!readPoint(context, scanner, base) || !readComma(scanner) ||
        !scanner.readReal(context, baseRadius) || !readComma(scanner) ||
        !readPoint(context, scanner, cap) || !readComma(scanner) ||
        !scanner.readReal(context, capRadius))
        return nullptr;
    const RoundOptions options = readRoundOptions(context, scanner);
    return new CsgCone(parent, base, baseRadius, cap, capRadius, options.open, options.segments,
                       options.secondCount);
}

CsgObject* PovTorusParser::parse(PovContext& context, CsgObjectParser*, CsgObject* parent,
                                 PovScanner& scanner, int32_t)
{
    double majorRadius = 0.0, minorRadius = 0.0;
    if (!scanner.readReal(context, majorRadius) || !readComma(scanner) ||
        !scanner.readReal(context, minorRadius))
        return nullptr;
    return new CsgTorus(parent, majorRadius, minorRadius);
}
