// Glyph outlines through FreeType. Each glyph is loaded unscaled and
// unhinted, so its points are the font's own design units; FreeType walks
// the outline as moves, lines and quadratic or cubic pieces, and the pieces
// are sampled into straight steps. Contours come out closed on their start
// point; that repeat and any repeated point are dropped, so that each loop
// is a plain polygon.
#include "shapes/glyphoutlines.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H


#include "util/formatstring.h"

namespace {

// The code points of a string: UTF-8 where the whole string is valid UTF-8
// (as scenes written today are), else one per byte, as older scenes meant.
std::vector<char32_t> codePoints(const std::string& text)
{
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The leading bits give the number of continuation bytes that follow; -1 marks a byte that
        // cannot start a character.
        int more = byte < 0x80             ? 0
                   : (byte & 0xE0) == 0xC0 ? 1
                   : (byte & 0xF0) == 0xE0 ? 2
                   : (byte & 0xF8) == 0xF0 ? 3
                                           : -1;
        if (more > 0 && i + static_cast<std::size_t>(more) >= text.size())
            more = -1; // cut short
        // Keeps the payload bits of the first byte; each continuation byte then adds six. The
        // bytes C3 A9 give 3, then 3 * 64 + 41 = 233, which is U+00E9.
        char32_t c = more == 0 ? byte : more == 1 ? (byte & 0x1F) : more == 2 ? (byte & 0x0F) : (byte & 0x07);
        for (int k = 1; more > 0 && k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                more = -1;
                break;
            }
            c = (c << 6) | (next & 0x3F);
        }
        // One bad sequence discards everything decoded so far and rereads the whole string
        // bytewise, so the two readings are never mixed. A lone byte E9 ends up here and also
        // becomes U+00E9.
        if (more < 0) {
            out.clear();
            for (char b : text)
                out.push_back(static_cast<unsigned char>(b));
            return out;
        }
        out.push_back(c);
        i += 1 + static_cast<std::size_t>(more);
    }
    return out;
}

// Owns the FreeType instance. It has to outlive the faces opened from it, so it is declared before
// them.
struct Library {
    FT_Library handle = nullptr;
    Library()
    {
        if (FT_Init_FreeType(&handle) != 0)
            throw FontError("the font library cannot be started");
    }
    ~Library() { FT_Done_FreeType(handle); }
};

struct FontFace {
    FT_Face handle = nullptr;
    ~FontFace()
    {
        if (handle != nullptr)
            FT_Done_Face(handle);
    }
};

// Collects one glyph's loops as FreeType walks its outline.
struct Walk {
    double scale;  // font units to ems
    Point2 origin; // where the glyph's origin lies, in ems
    int steps;
    std::vector<std::vector<Point2>> loops;
    std::vector<Point2> current;
    Point2 last; // the pen, in font units

    Point2 place(double x, double y) const { return {origin.a + x * scale, origin.b + y * scale}; }

    // Adds a point in ems unless it equals the one before. The pen moves even when the point is
    // dropped, since the next curve starts from it.
    void add(double x, double y)
    {
        const Point2 p = place(x, y);
        if (current.empty() || current.back().a != p.a || current.back().b != p.b)
            current.push_back(p);
        last = {x, y};
    }

    // Ends the current contour, if there is one. The end point is compared exactly with the start,
    // and a loop left with fewer than three points is discarded because it encloses no area.
    void close()
    {
        if (current.size() > 1 && current.front().a == current.back().a &&
            current.front().b == current.back().b)
            current.pop_back();
        if (current.size() >= 3)
            loops.push_back(std::move(current));
        // Needed after the move too, which leaves the vector in an unspecified state.
        current.clear();
    }
};

// The user pointer is the Walk that textOutlines hands to FT_Outline_Decompose.
Walk& walkOf(void* user) { return *static_cast<Walk*>(user); }

// A move starts a new contour, so the previous one is closed first; on the first move there is
// nothing to store. Like the other callbacks it returns 0, as any other value would stop the
// decomposition.
int moveTo(const FT_Vector* to, void* user)
{
    Walk& w = walkOf(user);
    w.close();
    w.add(static_cast<double>(to->x), static_cast<double>(to->y));
    return 0;
}

int lineTo(const FT_Vector* to, void* user)
{
    walkOf(user).add(static_cast<double>(to->x), static_cast<double>(to->y));
    return 0;
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    Walk& w = walkOf(user);
    // A copy, because add overwrites last at every step while the formula needs the start of the
    // curve throughout.
    const Point2 p0 = w.last;
    const double cx = static_cast<double>(control->x), cy = static_cast<double>(control->y);
    const double ex = static_cast<double>(to->x), ey = static_cast<double>(to->y);
    // The start point is already in the loop, so sampling begins at 1; the last step has t = 1 and
    // lands exactly on the end point. With two steps, a curve from (0,0) over (100,200) to (200,0)
    // gives (100,100) and (200,0).
    for (int i = 1; i <= w.steps; ++i) {
        const double t = static_cast<double>(i) / w.steps;
        const double u = 1.0 - t;
        w.add(u * u * p0.a + 2 * u * t * cx + t * t * ex, u * u * p0.b + 2 * u * t * cy + t * t * ey);
    }
    return 0;
}

int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    Walk& w = walkOf(user);
    const Point2 p0 = w.last;
    const double x1 = static_cast<double>(c1->x), y1 = static_cast<double>(c1->y);
    const double x2 = static_cast<double>(c2->x), y2 = static_cast<double>(c2->y);
    const double ex = static_cast<double>(to->x), ey = static_cast<double>(to->y);
    for (int i = 1; i <= w.steps; ++i) {
        const double t = static_cast<double>(i) / w.steps;
        const double u = 1.0 - t;
        // The cubic Bernstein weights, which add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and
        // 1/8.
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        w.add(a * p0.a + b * x1 + c * x2 + d * ex, a * p0.b + b * y1 + c * y2 + d * ey);
    }
    return 0;
}

} // namespace

std::vector<GlyphOutline> textOutlines(const std::string& fontPath, const std::string& text, Point2 spacing,
                                       int curveSteps)
{
    // Declared before the face, so that it is destroyed after it, also when an exception is
    // thrown.
    const Library library;
    FontFace face;
    if (FT_New_Face(library.handle, fontPath.c_str(), 0, &face.handle) != 0)
        throw FontError(formatString("cannot read the font file '%s'", fontPath.c_str()));
    // Bitmap-only fonts are refused here, and the check for zero protects the division below.
    if (!FT_IS_SCALABLE(face.handle) || face.handle->units_per_EM == 0)
        throw FontError(formatString("the font file '%s' holds no outlines", fontPath.c_str()));
    const double scale = 1.0 / face.handle->units_per_EM;

    // Zero initialisation leaves FreeType's own shift and delta at 0, so the callbacks receive
    // unchanged font units.
    FT_Outline_Funcs funcs{};
    funcs.move_to = moveTo;
    funcs.line_to = lineTo;
    funcs.conic_to = conicTo;
    funcs.cubic_to = cubicTo;

    std::vector<GlyphOutline> glyphs;
    double penX = 0.0;
    double shift = 0.0;
    bool first = true;
    FT_UInt previous = 0;
    int index = 0;
    for (const char32_t c : codePoints(text)) {
        const FT_UInt glyph = FT_Get_Char_Index(face.handle, c);
        // Glyph index 0 means the font lacks the character. A skipped character changes neither
        // pen, index nor previous, so its neighbours are spaced and kerned as if adjacent.
        if (glyph == 0 || FT_Load_Glyph(face.handle, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
            continue;
        const FT_GlyphSlot slot = face.handle->glyph;
        // Kerning belongs to the pair of the previous and this glyph, so it has to move the pen
        // before this glyph is placed.
        if (previous != 0 && FT_HAS_KERNING(face.handle)) {
            FT_Vector kern{};
            if (FT_Get_Kerning(face.handle, previous, glyph, FT_KERNING_UNSCALED, &kern) == 0)
                penX += static_cast<double>(kern.x) * scale;
        }
        if (first) {
            shift = static_cast<double>(slot->metrics.horiBearingX) * scale;
            first = false;
        }
        // The spacing grows with the index: at a spacing of 0.1 the third glyph sits 0.2 further
        // along than its advances alone would put it. At least one step is used, so curves always
        // reach their end point.
        Walk walk{
            scale, {penX - shift + index * spacing.a, index * spacing.b}, std::max(1, curveSteps), {}, {},
            {}};
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points > 0) {
            if (FT_Outline_Decompose(&slot->outline, &funcs, &walk) != 0)
                throw FontError(
                    formatString("a glyph of the font file '%s' cannot be read", fontPath.c_str()));
            // No move follows the last contour, so it has to be closed here.
            walk.close();
        }
        // A glyph without an outline, such as a space, still adds an entry with no loops and
        // advances the pen.
        glyphs.push_back({std::move(walk.loops)});
        penX += static_cast<double>(slot->metrics.horiAdvance) * scale;
        previous = glyph;
        ++index;
    }
    return glyphs;
}
