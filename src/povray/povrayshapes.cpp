// Shape statements. Primitives the CSG layer has (box, sphere, cylinder,
// cone) are made as its objects; the others become polygon solids from the
// shapes layer, tessellated with the --segments quality. Shapes with no
// volume are left out with a note; shapes that cannot be meshed give one
// warning each and are left out, and the rest of the scene goes on.
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <tuple>
#include <unordered_set>

#include "csg/csgcone.h"
#include "csg/csgcylinder.h"
#include "csg/csgpolyhedron.h"
#include "csg/csgsphere.h"
#include "povray/povrayerror.h"
#include "povray/povrayparser.h"
#include "shapes/glyphoutlines.h"
#include "shapes/halfspace.h"
#include "shapes/polygonsolid.h"
#include "shapes/prismsurface.h"
#include "shapes/revolutionsurface.h"
#include "shapes/superellipsoidsurface.h"
#include "shapes/torussurface.h"
#include "shapes/trianglemesh.h"
#include "space/spacenode.h"
#include "util/formatstring.h"

namespace {

// Turns one shape statement into a CsgObject, or into nothing when the shape is skipped or
// degenerate. parseShape takes the keyword and the opening brace, then parseShapeBody chooses by
// keyword: groups and object statements read their own block to its end, the others read their
// parameters and leave the rest of the block to parseModifiers. Curved outlines are first sampled
// into loops of Point2; prism and text hand these to loopsSolid, lathe and sor make one profile to
// revolve, and both mesh forms meet in meshSolid. The methods share the parser's token position,
// its symbols_ and the unbounded_ flag, so every path has to consume exactly its own block, even
// when it yields no object.
const char* const SOLIDS[] = {"sphere",         "box",          "cylinder",   "cone",       "plane",
                              "torus",          "lathe",        "sor",        "prism",      "text",
                              "superellipsoid", "mesh",         "mesh2",      "object",     "union",
                              "merge",          "intersection", "difference", "light_group"};
const char* const FLAT[] = {"disc", "polygon", "triangle", "smooth_triangle", "bicubic_patch"};
const char* const UNCONVERTED[] = {"isosurface",   "blob",  "height_field", "julia_fractal", "parametric",
                                   "poly",         "cubic", "quartic",      "quadric",       "polynomial",
                                   "sphere_sweep", "ovus",  "lemon",        "fractal"};

// The array length is deduced from the argument, so a keyword added to one of the lists above
// needs no count changed here.
template <size_t N>
bool among(const std::string& w, const char* const (&list)[N])
{
    for (const char* s : list)
        if (w == s)
            return true;
    return false;
}

// Needs at least three entries. The coordinates narrow from double to float here, so the size
// checks in parseShapeBody are made on the doubles beforehand.
Vec3 toVec3(const std::vector<double>& v)
{
    return Vec3(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
}

// A Catmull-Rom segment from p1 to p2 with neighbours p0 and p3.
Point2 catmullRom(const Point2& p0, const Point2& p1, const Point2& p2, const Point2& p3, double t)
{
    // t = 0 gives b and t = 1 gives c, with slope (c - a) / 2 at b. The next piece starts with
    // that same slope, so sampled pieces join without a kink.
    auto f = [t](double a, double b, double c, double d) {
        return 0.5 * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t * t + (-a + 3 * b - 3 * c + d) * t * t * t);
    };
    return {f(p0.a, p1.a, p2.a, p3.a), f(p0.b, p1.b, p2.b, p3.b)};
}

// The quadratic spline's piece from p1 to p2: the parabola through p0, p1, p2.
Point2 quadraticPiece(const Point2& p0, const Point2& p1, const Point2& p2, double t)
{
    // The parabola passes a at t = -1, b at t = 0 and c at t = 1. With a = 0, b = 1, c = 4 and t =
    // 0.5 it gives 1 + 1 + 0.25 = 2.25.
    auto f = [t](double a, double b, double c) {
        return b + 0.5 * (c - a) * t + 0.5 * (a - 2 * b + c) * t * t;
    };
    return {f(p0.a, p1.a, p2.a), f(p0.b, p1.b, p2.b)};
}

// A cubic Bezier piece: it starts at p0 and ends at p3, while p1 and p2 pull the curve without
// lying on it in general.
Point2 bezier(const Point2& p0, const Point2& p1, const Point2& p2, const Point2& p3, double t)
{
    const double s = 1 - t;
    auto f = [&](double a, double b, double c, double d) {
        return s * s * s * a + 3 * s * s * t * b + 3 * s * t * t * c + t * t * t * d;
    };
    return {f(p0.a, p1.a, p2.a, p3.a), f(p0.b, p1.b, p2.b, p3.b)};
}

// The solid of closed loops: inside is where a point lies in an odd number
// of them. The loops are taken in order of nesting depth, even depths added,
// odd ones cut away; `surface` gives each loop's own solid. None when no
// loop encloses any area.
std::unique_ptr<CsgObject>
loopsSolid(const std::vector<std::vector<Point2>>& loops,
           const std::function<std::vector<PolygonSolid::Polygon>(const std::vector<Point2>&)>& surface)
{
    // Even-odd test: a ray from q towards larger a flips `in` at each edge it crosses.
    auto contains = [](const std::vector<Point2>& poly, const Point2& q) {
        bool in = false;
        // j trails i and starts at the last vertex, so the closing edge is tested too. Comparing
        // both ends with the same strict > counts a shared vertex once and passes over edges of
        // constant b, which would otherwise divide by zero below.
        for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
            if ((poly[i].b > q.b) != (poly[j].b > q.b) &&
                q.a < (poly[j].a - poly[i].a) * (q.b - poly[i].b) / (poly[j].b - poly[i].b) + poly[i].a)
                in = !in;
        return in;
    };
    // An ordered map, because the levels must be combined from the outermost inwards: a hole has
    // to be cut before the island inside it is added back.
    std::map<int, std::vector<size_t>> byDepth;
    for (size_t i = 0; i < loops.size(); ++i) {
        // Written as !(x > limit) so that a NaN area is dropped as well.
        if (loops[i].size() < 3 || !(std::fabs(signedArea(loops[i])) > 1e-12))
            continue;
        // Depth is the number of other loops around this one, judged by its first point alone.
        // That relies on loops not crossing each other, since then one point speaks for the whole
        // loop.
        int depth = 0;
        for (size_t j = 0; j < loops.size(); ++j)
            if (j != i && loops[j].size() >= 3 && contains(loops[j], loops[i].front()))
                ++depth;
        byDepth[depth].push_back(i);
    }
    std::unique_ptr<CsgObject> result;
    for (const auto& [depth, members] : byDepth) {
        // Loops of equal depth are joined into one group first, so each depth costs a single CSG
        // step on the result so far.
        auto level = std::make_unique<CsgGroup>(nullptr, CsgObject::CSG_UNION);
        for (size_t i : members)
            level->addObject(std::make_unique<PolygonSolid>(surface(loops[i]), false));
        if (!result) {
            result = std::move(level);
            continue;
        }
        // For an outer square, a hole in it and an island in the hole, the depths are 0, 1 and 2,
        // and the result is (square - hole) + island.
        auto combined = std::make_unique<CsgGroup>(nullptr, depth % 2 == 1 ? CsgObject::CSG_DIFFERENCE
                                                                           : CsgObject::CSG_UNION);
        combined->addObject(std::move(result));
        combined->addObject(std::move(level));
        result = std::move(combined);
    }
    return result;
}

} // namespace

// The set is filled from the three lists on the first call and kept. A keyword added to a list is
// therefore recognised here at once, but parseShapeBody still needs a branch for one added to
// SOLIDS, or it ends in "unknown shape".
bool PovrayParser::isShapeKeyword(const std::string& w) const
{
    // Asked of nearly every word the reader meets: one hash, not 38 compares.
    static const std::unordered_set<std::string> words = [] {
        std::unordered_set<std::string> all;
        for (const char* s : SOLIDS)
            all.insert(s);
        for (const char* s : FLAT)
            all.insert(s);
        for (const char* s : UNCONVERTED)
            all.insert(s);
        return all;
    }();
    return words.count(w) != 0;
}

// Expects the shape keyword as the next token. A null result alone does not tell a skipped shape
// from one such as an open mesh, which is why skippedOut is reported separately; callers with no
// use for it may pass null.
std::unique_ptr<CsgObject> PovrayParser::parseShape(bool* skippedOut)
{
    const PovrayToken k = next();
    enterNesting(k);
    expectSymbol("{");
    bool skipped = false;
    std::unique_ptr<CsgObject> object = parseShapeBody(k, skipped);
    leaveNesting();
    if (skippedOut)
        *skippedOut = skipped;
    return object;
}

// Reads to the brace that closes the shape and drops everything between. The count starts at 1
// because parseShape has already taken the opening brace: for blob { sphere { } } it goes 1, 2, 1,
// 0.
void PovrayParser::skipUnconverted(const PovrayToken& keyword)
{
    int depth = 1;
    while (depth > 0) {
        const PovrayToken t = next();
        // Without this check a missing brace would keep the loop from ending. The error names the
        // keyword, where the open block starts, rather than the end of the file.
        if (t.kind == PovrayToken::End)
            fail(keyword, "'{' of " + keyword.text + " is not closed by '}'");
        if (t.isSymbol("{"))
            ++depth;
        else if (t.isSymbol("}"))
            --depth;
    }
}

// Entered just after the opening brace. Branches that return at once have consumed the closing
// brace themselves; the ones that fill `object` go on to parseModifiers at the end.
std::unique_ptr<CsgObject> PovrayParser::parseShapeBody(const PovrayToken& k, bool& skipped)
{
    const std::string& w = k.text;
    const int segments = options_.segments;
    std::unique_ptr<CsgObject> object;
    // A solid of no volume loses nothing, as a disc does not: a note.
    auto degenerate = [&](const char* why) {
        note(formatString("%s %s and is left out", w.c_str(), why));
        skipped = true;
    };
    // The rest of the block is skipped as tokens, modifiers included, so parseModifiers must not
    // run afterwards: the closing brace is already gone.
    if (among(w, UNCONVERTED)) {
        warnSkip(k, w + " is not converted");
        skipUnconverted(k);
        skipped = true;
        return nullptr;
    }
    if (among(w, FLAT)) {
        note(w + " has no volume and is left out");
        skipUnconverted(k);
        skipped = true;
        return nullptr;
    }
    // A merge builds as a union does; trace() tells them apart.
    if (w == "union" || w == "light_group")
        return parseGroup(k, CsgObject::CSG_UNION);
    if (w == "merge")
        return parseGroup(k, CsgObject::CSG_MERGE);
    if (w == "intersection")
        return parseGroup(k, CsgObject::CSG_INTERSECTION);
    if (w == "difference")
        return parseGroup(k, CsgObject::CSG_DIFFERENCE);
    // mesh { MESH_IDENTIFIER ... } places a declared mesh again, as object does.
    if (w == "object" || ((w == "mesh" || w == "mesh2") && peek().kind == PovrayToken::Word &&
                          !peek().isWord("triangle") && !peek().isWord("smooth_triangle") &&
                          symbols_.find(peek().text)))
        return parseObjectStatement(k, skipped);
    if (w == "lathe" || w == "sor")
        object = parseLathe(k, w == "sor");
    else if (w == "prism")
        object = parsePrism(k);
    else if (w == "text")
        object = parseText(k, skipped);
    else if (w == "mesh")
        object = parseMesh(k);
    else if (w == "mesh2")
        object = parseMesh2(k);
    else if (w == "sphere") {
        const std::vector<double> c = parseVector();
        acceptSymbol(",");
        const double r = parseFloat();
        // A NaN radius fails the > test and so counts as degenerate. A negative radius is accepted
        // by its size.
        if (!(std::fabs(r) > 1e-9) || !std::isfinite(r))
            degenerate("has no radius");
        else
            object = std::make_unique<CsgSphere>(nullptr, toVec3(c), std::fabs(r), std::min(segments, CsgSphere::MAX_RESOLUTION));
    } else if (w == "box") {
        const std::vector<double> a = parseVector();
        acceptSymbol(",");
        const std::vector<double> b = parseVector();
        // The corners may come in any order, since only the size of the product counts. A box flat
        // in one direction gives 0 and is left out.
        const double v = std::fabs((a[0] - b[0]) * (a[1] - b[1]) * (a[2] - b[2]));
        if (!(v > 1e-12))
            degenerate("has no volume");
        else
            object = std::make_unique<CsgBox>(nullptr, toVec3(a), toVec3(b));
    } else if (w == "cylinder" || w == "cone") {
        const std::vector<double> a = parseVector();
        acceptSymbol(",");
        // The two share a branch but differ in order: a cone reads point, radius, point, radius, a
        // cylinder point, point, radius. The cylinder's single radius is copied to ra so that the
        // checks below serve both.
        double ra = 0.0;
        if (w == "cone") {
            ra = parseFloat();
            acceptSymbol(",");
        }
        const std::vector<double> b = parseVector();
        acceptSymbol(",");
        const double rb = parseFloat();
        if (w == "cylinder")
            ra = rb;
        const double len = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                     (a[2] - b[2]) * (a[2] - b[2]));
        const int n = std::min(segments, CsgCylinder::MAX_SEGMENTS);
        if (!(len > 1e-9))
            degenerate("has no length");
        else if (!(std::fabs(ra) > 1e-9 || std::fabs(rb) > 1e-9))
            degenerate("has no radius");
        else if (w == "cylinder")
            object = std::make_unique<CsgCylinder>(nullptr, toVec3(a), toVec3(b), std::fabs(rb), false, n);
        else
            object = std::make_unique<CsgCone>(nullptr, toVec3(a), std::fabs(ra), toVec3(b), std::fabs(rb), false, n);
    } else if (w == "plane") {
        const std::vector<double> n = parseVector();
        acceptSymbol(",");
        const double d = parseFloat();
        if (!(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) > 1e-12))
            fail(k, "the plane's normal is zero");
        object = std::make_unique<PolygonSolid>(
            halfSpaceSurface(Vec3d(n[0], n[1], n[2]), d, SUPPORT_BOX_HALF_SIZE), true);
        unbounded_ = true;
    } else if (w == "torus") {
        const double major = parseFloat();
        acceptSymbol(",");
        const double minor = parseFloat();
        // Torus radii outside this range stop the parse, unlike a sphere or cylinder without
        // radius, which is left out with a note.
        if (!(minor > 0) || !(major > minor) || !std::isfinite(major))
            fail(k, formatString("torus radii %g and %g: a torus needs 0 < minor < major", major, minor));
        object = std::make_unique<PolygonSolid>(torusSurface(major, minor, std::max(3, segments)), false);
    } else if (w == "superellipsoid") {
        // Both exponents must lie above 0.001 and not exceed 1000. While both are at most 2 the
        // powers 2/e are at least 1 and the body is convex, which is what the last argument below
        // tests.
        const std::vector<double> en = parseVector(2);
        if (!(en[0] > 1e-3) || !(en[1] > 1e-3) || en[0] > 1e3 || en[1] > 1e3)
            fail(k, "superellipsoid exponents must be positive");
        object = std::make_unique<PolygonSolid>(superellipsoidSurface(en[0], en[1], std::max(4, segments)),
                                                en[0] <= 2 && en[1] <= 2);
    } else {
        fail(k, "unknown shape " + w);
    }
    // Runs for a null object as well, because the modifiers and the closing brace still have to be
    // read before the next statement.
    parseModifiers(object, k);
    return object;
}

// Children and modifiers may be mixed in one block, so a single loop reads both until the closing
// brace, and finishModifiers runs once everything has been read.
std::unique_ptr<CsgObject> PovrayParser::parseGroup(const PovrayToken& k, int type)
{
    auto group = std::make_unique<CsgGroup>(nullptr, type);
    // `object` is handed to the modifier code by reference, while target goes on pointing at the
    // plain group, so children read after a modifier still land among the operands.
    CsgGroup* target = group.get();
    std::unique_ptr<CsgObject> object = std::move(group);
    ModifierState state;
    bool first = true;
    bool lost = false; // a difference whose first solid was left out
    while (!acceptSymbol("}")) {
        const PovrayToken& t = peek();
        if (t.kind == PovrayToken::End)
            fail(k, "'{' of " + k.text + " is not closed by '}'");
        if (t.kind == PovrayToken::Word && isShapeKeyword(t.text)) {
            bool skipped = false;
            std::unique_ptr<CsgObject> child = parseShape(&skipped);
            // A child without an object is simply not added. In a difference the first child is
            // the body that the others cut, so losing it would promote the second, a cutter, to
            // the body; `lost` records that.
            if (child)
                target->addObject(std::move(child));
            else if (first && type == CsgObject::CSG_DIFFERENCE)
                lost = true;
            // Cleared for null children too, so that a later cutter without an object does not
            // mark the whole difference as lost.
            first = false;
            continue;
        }
        // A light adds no solid and leaves `first` alone, so a difference may open with a light
        // and still take the next shape as its body.
        if (t.isWord("light_source")) {
            rawNext();
            skipBlock();
            continue;
        }
        if (!parseModifier(object, state))
            fail(t, formatString("unexpected '%s' in %s", t.text.c_str(), k.text.c_str()));
    }
    finishModifiers(object, state);
    // Decided only after the whole block is read, which keeps the token position right for the
    // statement that follows.
    if (lost) {
        warnSkip(k, "difference whose first solid is not converted is left out");
        return nullptr;
    }
    return object;
}

// Takes either a shape written in place or a declared identifier, then the modifiers of the
// placement. Also serves mesh and mesh2 blocks that name an identifier.
std::unique_ptr<CsgObject> PovrayParser::parseObjectStatement(const PovrayToken& k, bool& skipped)
{
    std::unique_ptr<CsgObject> object;
    const PovrayToken& t = peek();
    if (t.kind == PovrayToken::Word && isShapeKeyword(t.text)) {
        object = parseShape(&skipped);
    } else if (t.isWord("light_source")) {
        rawNext();
        skipBlock();
        skipped = true;
    } else if (t.kind == PovrayToken::Word) {
        const PovrayToken id = rawNext();
        const std::shared_ptr<PovrayValue> bound = symbols_.find(id.text);
        if (!bound)
            fail(id, "undeclared identifier '" + id.text + "'");
        // Through the value itself, so that warnings are given once per declaration.
        const std::shared_ptr<PovrayValue> v =
            bound->kind == PovrayValue::Array ? std::make_shared<PovrayValue>(parseIdentifierValue(id, bound)) : bound;
        if (v->kind == PovrayValue::Opaque && v->text == "light_source")
            skipped = true; // a light wrapped as an object adds no solid
        else if (v->kind != PovrayValue::Object)
            fail(id, formatString("'%s' is a %s, not an object", id.text.c_str(), povrayKindName(*v)));
        if (v->object)
            object.reset(v->object->clone());
        else
            skipped = true;
        // The clone does not tell that it came from a plane, so the mark kept with the declared
        // value is passed on to the scene here.
        if (v->objectIsPlane)
            unbounded_ = true;
        if (v->skips && !v->skips->empty()) {
            for (const std::string& s : *v->skips)
                warnSkip(id, formatString("'%s' (%s)", id.text.c_str(), s.c_str()));
            // Emptied once reported, so placing the same declaration again does not repeat its
            // warnings.
            v->skips->clear();
        }
    } else {
        fail(t, "object identifier or shape expected in object");
    }
    parseModifiers(object, k);
    return object;
}

// Builds a closed profile of (radius, height) points and revolves it. Each spline kind fills
// `profile` in its own way; sor closes it along the axis itself, the lathe kinds are closed by the
// common step after them.
std::unique_ptr<CsgObject> PovrayParser::parseLathe(const PovrayToken& k, bool sor)
{
    std::string spline = "linear_spline";
    const PovrayToken& s = peek();
    if (!sor && (s.isWord("linear_spline") || s.isWord("quadratic_spline") || s.isWord("cubic_spline") ||
                 s.isWord("bezier_spline")))
        spline = rawNext().text;
    const PovrayToken countAt = peek();
    const double count = parseFloat();
    // The form !(count >= 2) also rejects NaN. A fraction is cut off by the cast below, so 4.7
    // reads four points.
    if (!(count >= 2) || count > 100000)
        fail(countAt, formatString("%s point count %g is out of range", k.text.c_str(), count));
    std::vector<Point2> p;
    for (int i = 0; i < static_cast<int>(count); ++i) {
        acceptSymbol(",");
        const std::vector<double> v = parseVector(2);
        // A negative radius is mirrored to the positive side of the axis.
        p.push_back({std::fabs(v[0]), v[1]});
    }
    const size_t n = p.size();
    // Steps per curve piece: 32 segments give 16, and low settings still give 2.
    const int steps = std::max(2, options_.segments / 2);
    std::vector<Point2> profile;
    if (sor) {
        if (n < 4)
            fail(k, "sor needs at least 4 points");
        // The curve runs from point 1 to point n - 2; the outer two only steer its end slopes. So
        // just the pairs between those are checked: with five points, 1 to 2 and 2 to 3.
        for (size_t i = 1; i + 1 < n; ++i)
            if (!(p[i + 1].b > p[i].b) && i + 2 < n)
                fail(k, "sor heights must increase");
        // Radius squared is a cubic in the height on each segment, matching
        // the neighbours' slopes at the joints.
        profile.push_back({0.0, p[1].b});
        for (size_t i = 1; i + 2 < n; ++i) {
            const double y0 = p[i].b, y1 = p[i + 1].b, h = y1 - y0;
            const double w0 = p[i].a * p[i].a, w1 = p[i + 1].a * p[i + 1].a;
            // Slopes of the squared radius, scaled by h because t runs from 0 to 1. For heights 0,
            // 1, 2, 3 and radii 1, 1, 2, 1 the piece from height 1 has w0 = 1, w1 = 4, m0 = 3 / 2
            // = 1.5 and m1 = 0; at t = 0.5 w is 2.6875, a radius of about 1.64.
            const double m0 = (w1 - p[i - 1].a * p[i - 1].a) / (y1 - p[i - 1].b) * h;
            const double m1 = (p[i + 2].a * p[i + 2].a - w0) / (p[i + 2].b - y0) * h;
            // Stops short of t = 1, as the next piece starts on that joint; a repeated point would
            // make an edge of no length. The last point is added after the loop.
            for (int j = 0; j < steps; ++j) {
                const double t = static_cast<double>(j) / steps;
                const double t2 = t * t, t3 = t2 * t;
                const double w = (2 * t3 - 3 * t2 + 1) * w0 + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * w1 +
                                 (t3 - t2) * m1;
                // The cubic can dip below zero between two small radii, and the clamp keeps the
                // square root real.
                profile.push_back({std::sqrt(std::max(0.0, w)), y0 + t * h});
            }
        }
        profile.push_back(p[n - 2]);
        profile.push_back({0.0, p[n - 2].b});
    } else if (spline == "linear_spline") {
        profile = p;
    } else if (spline == "quadratic_spline") {
        if (n < 3)
            fail(k, "a quadratic_spline lathe needs at least 3 points");
        // Point 0 only bends the first piece, so n points give n - 2 pieces and the curve starts
        // at point 1.
        for (size_t i = 1; i + 1 < n; ++i)
            for (int j = 0; j < steps; ++j)
                profile.push_back(quadraticPiece(p[i - 1], p[i], p[i + 1], static_cast<double>(j) / steps));
        profile.push_back(p[n - 1]);
    } else if (spline == "cubic_spline") {
        if (n < 4)
            fail(k, "a cubic_spline lathe needs at least 4 points");
        // Here both outer points are controls, so n points give n - 3 pieces running from point 1
        // to point n - 2.
        for (size_t i = 1; i + 2 < n; ++i)
            for (int j = 0; j < steps; ++j)
                profile.push_back(catmullRom(p[i - 1], p[i], p[i + 1], p[i + 2], static_cast<double>(j) / steps));
        profile.push_back(p[n - 2]);
    } else {
        if (n % 4 != 0)
            fail(k, "a bezier_spline lathe needs a multiple of 4 points");
        // Each group of four is a piece of its own. Its end is not added, because the next group
        // is expected to start there; only the last end is.
        for (size_t i = 0; i + 3 < n; i += 4)
            for (int j = 0; j < steps; ++j)
                profile.push_back(bezier(p[i], p[i + 1], p[i + 2], p[i + 3], static_cast<double>(j) / steps));
        profile.push_back(p[n - 1]);
    }
    if (!sor) {
        // POV-Ray counts the curve's crossings outward from the axis, so an
        // open curve is closed along the axis.
        const Point2 first = profile.front(), last = profile.back();
        // From (1, 0) to (1, 2) this adds (0, 2) and (0, 0), which makes the rectangle of a
        // cylinder. An end already on the axis gets no extra point. A curve that ends on its start
        // is closed already and just loses the repeated point.
        if (first.a != last.a || first.b != last.b) {
            if (last.a != 0.0)
                profile.push_back({0.0, last.b});
            if (first.a != 0.0)
                profile.push_back({0.0, first.b});
        } else {
            profile.pop_back();
        }
    }
    if (!(std::fabs(signedArea(profile)) > 1e-12)) {
        warnSkip(k, k.text + " encloses no area; it is left out");
        return nullptr;
    }
    return std::make_unique<PolygonSolid>(revolutionSurface(profile, std::max(3, options_.segments)), false);
}

// Reads the outline points, splits them into closed loops according to the spline kind, and lets
// loopsSolid turn nested loops into holes. Sweep and spline words may come in either order.
std::unique_ptr<CsgObject> PovrayParser::parsePrism(const PovrayToken& k)
{
    bool conic = false;
    std::string spline = "linear_spline";
    for (;;) {
        const PovrayToken& s = peek();
        if (s.isWord("linear_sweep") || s.isWord("conic_sweep")) {
            conic = rawNext().text == "conic_sweep";
        } else if (s.isWord("linear_spline") || s.isWord("quadratic_spline") || s.isWord("cubic_spline") ||
                   s.isWord("bezier_spline")) {
            spline = rawNext().text;
        } else {
            break;
        }
    }
    double h1 = parseFloat();
    acceptSymbol(",");
    double h2 = parseFloat();
    acceptSymbol(",");
    const PovrayToken countAt = peek();
    const double count = parseFloat();
    if (!(count >= 3) || count > 100000)
        fail(countAt, formatString("prism point count %g is out of range", count));
    std::vector<Point2> p;
    for (int i = 0; i < static_cast<int>(count); ++i) {
        acceptSymbol(",");
        const std::vector<double> v = parseVector(2);
        p.push_back({v[0], v[1]});
    }
    // The heights may be given in either order; from here on h1 is the lower one.
    if (h1 > h2)
        std::swap(h1, h2);
    // Checked after the points are read, so that the caller's parseModifiers starts at the right
    // token.
    if (!(h2 - h1 > 1e-12)) {
        note("prism has no height and is left out");
        return nullptr;
    }
    // Sub-polygons close where a point repeats the first point of its own.
    // A bezier spline is read in groups of four points, each a cubic piece
    // sampled in segments/2 steps; a piece ending on the start closes.
    std::vector<std::vector<Point2>> loops;
    // The loop being collected. Closing is tested by exact equality with its first point, which is
    // not stored a second time.
    std::vector<Point2> current;
    if (spline == "bezier_spline") {
        if (p.size() % 4 != 0)
            fail(k, "a bezier_spline prism needs a multiple of 4 points");
        const int steps = std::max(2, options_.segments / 2);
        for (size_t i = 0; i + 3 < p.size(); i += 4) {
            // The start is added for the first piece of a loop only; later pieces start at the end
            // added by the one before, which is also why j begins at 1.
            if (current.empty())
                current.push_back(p[i]);
            for (int j = 1; j < steps; ++j)
                current.push_back(bezier(p[i], p[i + 1], p[i + 2], p[i + 3], static_cast<double>(j) / steps));
            const Point2& end = p[i + 3];
            if (end.a == current.front().a && end.b == current.front().b) {
                loops.push_back(current);
                current.clear();
            } else {
                current.push_back(end);
            }
        }
        // Emptied so that the loop for linear outlines further down does not read the control
        // points as corners.
        p.clear();
    } else if (spline == "quadratic_spline" || spline == "cubic_spline") {
        // A sub-polygon opens with a control point and closes where a point
        // repeats its first point on the curve; a cubic one ends with one more
        // control point. Each piece from p[i] to p[i+1] is sampled in
        // segments/2 steps. Points left over close nothing: POV-Ray ignores
        // them with a warning, and so does this.
        const bool cubic = spline == "cubic_spline";
        const int steps = std::max(2, options_.segments / 2);
        // `start` is the opening control point, start + 1 the first point on the curve and `end`
        // the point that repeats it.
        size_t start = 0;
        while (start + 1 < p.size()) {
            const Point2& first = p[start + 1];
            size_t end = start + 2;
            while (end < p.size() && !(p[end].a == first.a && p[end].b == first.b))
                ++end;
            // The last cubic piece reads p[end + 1], so a cubic sub-polygon without its closing
            // control point counts as not closed.
            if (end >= p.size() || (cubic && end + 1 >= p.size()))
                break;
            std::vector<Point2> loop;
            for (size_t i = start + 1; i < end; ++i)
                for (int j = 0; j < steps; ++j) {
                    const double t = static_cast<double>(j) / steps;
                    loop.push_back(cubic ? catmullRom(p[i - 1], p[i], p[i + 1], p[i + 2], t)
                                         : quadraticPiece(p[i - 1], p[i], p[i + 1], t));
                }
            loops.push_back(std::move(loop));
            // Steps over the closing control point too when cubic. With points 1 and 5 equal, a
            // cubic sub-polygon uses points 0 to 6 and the next starts at 7; a quadratic one uses
            // 0 to 5 and the next starts at 6.
            start = end + (cubic ? 2 : 1);
        }
        if (start < p.size())
            warn(k, "a sub-polygon of the prism is not closed; it is left out");
        p.clear();
    }
    for (const Point2& q : p) {
        // For (0,0), (1,0), (1,1), (0,0) the last point closes a loop of three corners, and the
        // next point opens a new loop.
        if (!current.empty() && q.a == current.front().a && q.b == current.front().b) {
            loops.push_back(current);
            current.clear();
            continue;
        }
        current.push_back(q);
    }
    // A linear or bezier outline that does not return to its start is still taken, closed by a
    // straight edge, if it has at least three points.
    if (current.size() >= 3)
        loops.push_back(current);
    std::unique_ptr<CsgObject> result =
        loopsSolid(loops, [&](const std::vector<Point2>& loop) { return prismSurface(loop, h1, h2, conic); });
    if (!result)
        note("prism encloses no area and is left out");
    return result;
}

// text { ttf "font.ttf" "string" thickness, offset }: each glyph's outline
// swept from z = 0 to the thickness. A font that cannot be found or read
// leaves the text out with a warning, so that the rest of the scene goes on.
std::unique_ptr<CsgObject> PovrayParser::parseText(const PovrayToken& k, bool& skipped)
{
    const PovrayToken& kind = peek();
    if (!kind.isWord("ttf") && !kind.isWord("internal"))
        fail(kind, "text needs ttf \"font file\" or internal N");
    // After `internal` comes a number, which is read and dropped, in place of the font file's
    // name.
    const bool internal = rawNext().text == "internal";
    // A string stands alone here: in "Hi" -0.5 the minus signs the thickness.
    const auto word = [&] {
        const PovrayToken at = peek();
        const PovrayValue v = parsePrimary();
        if (v.kind != PovrayValue::String)
            fail(at, formatString("string expected, found %s", povrayKindName(v)));
        return v.text;
    };
    std::string font;
    if (internal)
        parseFloat();
    else
        font = word();
    acceptSymbol(","); // the commas between the parts may be left out
    const std::string text = word();
    acceptSymbol(",");
    const double thickness = parseFloat();
    acceptSymbol(",");
    const std::vector<double> offset = parseVector(3);
    const auto leaveOut = [&](const std::string& why) {
        warnSkip(k, why);
        skipped = true;
        return nullptr;
    };
    // Text of no volume loses nothing: a note, as for a flat shape.
    const auto noVolume = [&](const char* why) {
        note(why);
        skipped = true;
        return nullptr;
    };
    if (internal)
        return leaveOut("text in an internal font is not converted");
    // As in POV-Ray, a font named without extension is a .ttf file.
    std::string path = searchFile(font, false);
    if (path.empty() && !std::filesystem::path(font).has_extension())
        path = searchFile(font + ".ttf", false);
    if (path.empty())
        return leaveOut(formatString("cannot find the font file '%s'; the text is left out", font.c_str()));
    // POV-Ray finds nothing inside text of no or negative thickness.
    if (!(thickness > 1e-12))
        return noVolume("text has no thickness and is left out");
    std::vector<GlyphOutline> glyphs;
    try {
        // The last argument is the step count for curved outline parts: 32 segments give 4, and it
        // does not fall below 2.
        glyphs = textOutlines(path, text, {offset[0], offset[1]}, std::max(2, options_.segments / 8));
    } catch (const FontError& e) {
        return leaveOut(std::string(e.what()) + "; the text is left out");
    }
    // The loops are swept along y as a prism's are and turned onto z:
    // (x, y, z) goes to (x, z, -y), a rotation, so the faces keep their winding.
    const auto surface = [&](const std::vector<Point2>& loop) {
        // Swept from -thickness to 0 because the turn negates y: y = -thickness lands on z =
        // thickness, and y = 0 stays at z = 0.
        std::vector<PolygonSolid::Polygon> polygons = prismSurface(loop, -thickness, 0.0, false);
        for (PolygonSolid::Polygon& polygon : polygons)
            for (Vec3d& v : polygon)
                v = Vec3d(v.x, v.z, -v.y);
        return polygons;
    };
    auto all = std::make_unique<CsgGroup>(nullptr, CsgObject::CSG_UNION);
    bool any = false;
    // Each glyph is built on its own, so nesting depth is counted within one glyph. Counted over
    // the whole text, a glyph lying inside another's outline would be cut out as a hole.
    for (const GlyphOutline& glyph : glyphs) {
        if (std::unique_ptr<CsgObject> solid = loopsSolid(glyph.loops, surface)) {
            all->addObject(std::move(solid));
            any = true;
        }
    }
    // Blanks, as a text macro sets them one at a time.
    if (!any)
        return noVolume("text without a glyph that has an outline has no volume and is left out");
    return all;
}

// A mesh's triangles as a solid, when they close up; otherwise a warning
// that names why (`empty` when there are none) and no object.
std::unique_ptr<CsgObject> PovrayParser::meshSolid(const PovrayToken& k, const std::vector<Vec3d>& vertices,
                                                   std::vector<std::array<int, 3>>& triangles, const char* empty)
{
    std::string reason;
    // An empty list does not reach orientClosedMesh, so `reason` is still blank then and the
    // message uses `empty` instead. The polygons are copied from `triangles` only after this call
    // has accepted them.
    if (triangles.empty() || !orientClosedMesh(vertices, triangles, reason)) {
        warnSkip(k, formatString("%s %s; it is left out", k.text.c_str(), triangles.empty() ? empty : reason.c_str()));
        return nullptr;
    }
    std::vector<PolygonSolid::Polygon> polygons;
    for (const auto& t : triangles)
        polygons.push_back({vertices[static_cast<size_t>(t[0])], vertices[static_cast<size_t>(t[1])],
                            vertices[static_cast<size_t>(t[2])]});
    return std::make_unique<PolygonSolid>(std::move(polygons), false);
}

// Collects the triangles of a literal mesh, whose corners are written out in full each time, and
// gives equal corners one index so that neighbouring triangles share their edges.
std::unique_ptr<CsgObject> PovrayParser::parseMesh(const PovrayToken& k)
{
    std::vector<Vec3d> vertices;
    std::map<std::tuple<double, double, double>, int> index;
    std::vector<std::array<int, 3>> triangles;
    // Corners are matched by exact coordinates, with no tolerance. Two triangles with a common
    // edge thus give four vertices instead of six; corners that differ by rounding stay apart, and
    // the mesh then has a gap there.
    auto vertex = [&](const std::vector<double>& v) {
        const auto key = std::make_tuple(v[0], v[1], v[2]);
        const auto found = index.find(key);
        if (found != index.end())
            return found->second;
        vertices.push_back(Vec3d(v[0], v[1], v[2]));
        return index[key] = static_cast<int>(vertices.size()) - 1;
    };
    for (;;) {
        const PovrayToken& t = peek();
        if (!t.isWord("triangle") && !t.isWord("smooth_triangle"))
            break;
        const bool smooth = rawNext().text == "smooth_triangle";
        expectSymbol("{");
        std::array<int, 3> tri{};
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                acceptSymbol(",");
            tri[static_cast<size_t>(i)] = vertex(parseVector());
            // A smooth triangle has a normal after each corner. It is read to keep the position
            // and dropped, as the solid has flat faces.
            if (smooth) {
                acceptSymbol(",");
                parseVector();
            }
        }
        while (!acceptSymbol("}")) {
            if (acceptWord("uv_vectors")) {
                for (int i = 0; i < 3; ++i) {
                    acceptSymbol(",");
                    parseVector(2);
                }
                continue;
            }
            if (!skipIgnoredModifier())
                fail(peek(), "unexpected '" + peek().text + "' in triangle");
        }
        // A triangle with two equal corners is only a line. Left in, it would add edges that no
        // real face shares.
        if (tri[0] != tri[1] && tri[1] != tri[2] && tri[0] != tri[2])
            triangles.push_back(tri);
    }
    return meshSolid(k, vertices, triangles, "has no triangles");
}

// Reads the sections in the order written. Vertices and faces are kept; normals, uv data and
// textures are read past. A word that names no section ends the loop and is left to the modifiers.
std::unique_ptr<CsgObject> PovrayParser::parseMesh2(const PovrayToken& k)
{
    std::vector<Vec3d> vertices;
    std::vector<std::array<int, 3>> triangles;
    // The limit is tested on the double before the cast, since casting a negative or huge value to
    // size_t is undefined.
    auto countOf = [&](const PovrayToken& at) {
        const double n = parseFloat();
        if (!(n >= 0) || n > 10000000)
            fail(at, formatString("count %g is out of range", n));
        return static_cast<size_t>(n);
    };
    for (;;) {
        const PovrayToken& t = peek();
        if (t.kind != PovrayToken::Word)
            break;
        const std::string section = t.text;
        if (section != "vertex_vectors" && section != "normal_vectors" && section != "uv_vectors" &&
            section != "face_indices" && section != "normal_indices" && section != "uv_indices" &&
            section != "texture_list")
            break;
        const PovrayToken at = rawNext();
        if (section == "texture_list") {
            skipBlock();
            continue;
        }
        expectSymbol("{");
        const size_t n = countOf(at);
        // A face read while looking for texture indices after the one before.
        std::vector<double> pendingFace;
        PovrayToken pendingAt;
        for (size_t i = 0; i < n; ++i) {
            if (pendingFace.empty())
                acceptSymbol(",");
            if (section == "vertex_vectors") {
                const std::vector<double> v = parseVector();
                // Vertices are kept as listed, without merging equal ones as parseMesh does: the
                // faces refer to them by position, and merging would shift the indices.
                vertices.push_back(Vec3d(v[0], v[1], v[2]));
            } else if (section == "uv_vectors") {
                parseVector(2);
            } else if (section == "face_indices") {
                // A face found early, behind the previous one, is used before anything new is
                // read; its token was kept so that an error still points at it.
                const PovrayToken ft = pendingFace.empty() ? peek() : pendingAt;
                const std::vector<double> f = pendingFace.empty() ? parseVector() : pendingFace;
                pendingFace.clear();
                std::array<int, 3> tri{};
                for (int j = 0; j < 3; ++j) {
                    const double idx = f[static_cast<size_t>(j)];
                    // Compared with the vertices read so far, so vertex_vectors must come before
                    // face_indices. With 8 vertices the indices 0 to 7 pass.
                    if (!(idx >= 0) || idx >= static_cast<double>(vertices.size()))
                        fail(ft, formatString("vertex index %g is out of range", idx));
                    tri[static_cast<size_t>(j)] = static_cast<int>(idx);
                }
                // Texture indices may follow: floats; a vector is the next face.
                while (peek().isSymbol(",")) {
                    rawNext();
                    if (peek().isSymbol("<") || peek().isSymbol("}"))
                        break;
                    const PovrayToken vt = peek();
                    const PovrayValue v = parseExpression();
                    // A face may also be given by an expression that does not start with <, such
                    // as an identifier. Its kind is known only once it is evaluated, and tokens
                    // already read are not put back, so the value waits in pendingFace for the
                    // next round.
                    if (v.kind != PovrayValue::Float) {
                        pendingFace = toVector(v, 3, vt);
                        pendingAt = vt;
                        break;
                    }
                }
                if (tri[0] != tri[1] && tri[1] != tri[2] && tri[0] != tri[2])
                    triangles.push_back(tri);
            } else {
                // Normals and the normal and uv index triples are read only to reach the next
                // section.
                parseVector();
            }
        }
        acceptSymbol(",");
        expectSymbol("}");
    }
    return meshSolid(k, vertices, triangles, "has no faces");
}
