#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "shapes/revolutionsurface.h"

// A string set in a TrueType or OpenType font, as the closed outlines of
// its glyphs in the x-y plane (Point2 a = x, b = y). One unit is the font's
// em; the baseline is y = 0. Glyphs follow one another by their advances
// and the font's kerning, each further by `spacing` (x, y); the whole string
// is moved left by the first glyph's left side bearing, so that its ink
// starts at x = 0. Curved pieces are sampled in `curveSteps` steps.
struct GlyphOutline {
    std::vector<std::vector<Point2>> loops;
};

// The font cannot be read, or it holds no outlines.
class FontError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `text` is UTF-8 where it is valid UTF-8, else one character per byte.
// Characters the font has no glyph for are left out. Throws FontError.
std::vector<GlyphOutline> textOutlines(const std::string& fontPath, const std::string& text, Point2 spacing,
                                       int curveSteps);
