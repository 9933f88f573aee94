// Values and expressions. The precedence, lowest first: ?:, |, &, the
// comparisons, + -, * /, the unary - + !, then the postfix component
// selectors (.x, .red, ...). As in POV-Ray, the operators below + - only
// work inside parentheses (and argument lists): elsewhere "1 < 2" is the
// number 1 followed by a vector, so "<" and ">" can open and close vectors
// in lists written without commas. A float meeting a vector or colour in an
// operation is promoted to one with every component equal to it; vectors of
// different sizes are padded with zeros.
#include <cmath>
#include <unordered_set>

#include "povray/povrayerror.h"
#include "povray/povrayparser.h"
#include "util/formatstring.h"

namespace {

// Bounds each array dimension and their product. Checking the product after every dimension keeps
// it from overflowing, as two factors of at most 10^7 give at most 10^14.
constexpr size_t MAX_ARRAY_ELEMENTS = 10000000;

// Lists the words that make parsePrimary start a colour. parseColour checks it again, so that an
// identifier that merely begins with "rgb" is not taken for a keyword.
bool isColourKeyword(const std::string& w)
{
    return w == "color" || w == "colour" || w == "rgb" || w == "rgbf" || w == "rgbt" || w == "rgbft" ||
           w == "srgb" || w == "srgbf" || w == "srgbt" || w == "srgbft";
}

// Meant for operands of which at least one is not a float; a colour on either side makes the
// result a colour.
PovrayValue::Kind combinedKind(const PovrayValue& a, const PovrayValue& b)
{
    if (a.kind == PovrayValue::Colour || b.kind == PovrayValue::Colour)
        return PovrayValue::Colour;
    return PovrayValue::Vector;
}

// Brings a numeric value to exactly `size` components: with size 3, the float 2 becomes <2,2,2>,
// <1,2> becomes <1,2,0>, and <1,2,3,4> loses its last component.
std::vector<double> widened(const PovrayValue& v, size_t size)
{
    if (v.kind == PovrayValue::Float)
        return std::vector<double>(size, v.number);
    std::vector<double> c = v.vec;
    c.resize(size, 0.0);
    return c;
}

// Applies op to pairs of components. The callers must have checked that both values are numeric.
// <1,2> + 3 widens the float to <3,3> and gives <4,5>.
template <class Op>
PovrayValue componentwise(const PovrayValue& a, const PovrayValue& b, Op op)
{
    if (a.kind == PovrayValue::Float && b.kind == PovrayValue::Float)
        return PovrayValue::ofFloat(op(a.number, b.number));
    const PovrayValue::Kind kind = combinedKind(a, b);
    // A float counts as size 0, so the other operand alone sets the size. Padding also reaches
    // divisors: <4,6,3> / <2,2> divides its last component by zero, and parseVector rejects the
    // infinite result.
    size_t size = std::max(a.kind == PovrayValue::Float ? 0 : a.vec.size(),
                           b.kind == PovrayValue::Float ? 0 : b.vec.size());
    if (kind == PovrayValue::Colour)
        size = 5;
    const std::vector<double> x = widened(a, size), y = widened(b, size);
    std::vector<double> r(size);
    for (size_t i = 0; i < size; ++i)
        r[i] = op(x[i], y[i]);
    return PovrayValue::ofVector(std::move(r), kind);
}

} // namespace

// For an opaque value the pointer goes into v.text, so it must be used while v is alive and
// unchanged.
const char* povrayKindName(const PovrayValue& v)
{
    switch (v.kind) {
    case PovrayValue::Float: return "float";
    case PovrayValue::Vector: return "vector";
    case PovrayValue::Colour: return "colour";
    case PovrayValue::String: return "string";
    case PovrayValue::Array: return "array";
    case PovrayValue::Object: return "object";
    case PovrayValue::Transform: return "transform";
    case PovrayValue::Macro: return "macro";
    case PovrayValue::Opaque: return v.text.c_str();
    }
    return "value";
}

// Words whose values are not modelled here, though parseValue tries function and spline before
// asking. The set is built on the first call and shared afterwards.
bool PovrayParser::isOpaqueKeyword(const std::string& w) const
{
    static const char* const words[] = {
        "texture", "pigment", "finish", "normal", "interior", "material", "media", "density", "camera",
        "light_source", "fog", "rainbow", "sky_sphere", "background", "photons", "radiosity",
        "global_settings", "interior_texture", "color_map", "colour_map", "pigment_map", "normal_map",
        "slope_map", "texture_map", "density_map", "material_map", "function", "spline", "pattern",
        "light_group_options", "warp", "projected_through", "default"};
    static const std::unordered_set<std::string> set(std::begin(words), std::end(words));
    return set.count(w) != 0;
}

// Accepts floats alone: a vector is an error, not reduced to a component. `at` serves to place the
// message.
double PovrayParser::toFloat(const PovrayValue& v, const PovrayToken& at) const
{
    if (v.kind != PovrayValue::Float)
        fail(at, formatString("float expected, found %s", povrayKindName(v)));
    return v.number;
}

std::vector<double> PovrayParser::toVector(const PovrayValue& v, size_t size, const PovrayToken& at) const
{
    if (!v.isNumeric())
        fail(at, formatString("vector expected, found %s", povrayKindName(v)));
    return widened(v, size);
}

// The first token is copied before parsing because the expression moves past it, while a type
// error should point to its start.
double PovrayParser::parseFloat()
{
    const PovrayToken at = peek();
    return toFloat(parseExpression(), at);
}

std::vector<double> PovrayParser::parseVector(size_t size)
{
    const PovrayToken at = peek();
    std::vector<double> v = toVector(parseExpression(), size, at);
    // Division by zero passes through the arithmetic unnoticed, so infinities and NaN are stopped
    // here, before they reach a caller such as the gradient direction.
    for (double c : v)
        if (!std::isfinite(c))
            fail(at, "the vector has a component that is not a finite number");
    return v;
}

std::string PovrayParser::parseString()
{
    const PovrayToken at = peek();
    const PovrayValue v = parseExpression();
    if (v.kind != PovrayValue::String)
        fail(at, formatString("string expected, found %s", povrayKindName(v)));
    return v.text;
}

// Reads anything that can be stored in a symbol or array element. Shapes, transforms, arrays,
// functions, splines and opaque blocks are recognised by their first word; the rest goes to
// parseExpression.
PovrayValue PovrayParser::parseValue()
{
    const PovrayToken& t = peek();
    if (t.kind == PovrayToken::Word) {
        if (isShapeKeyword(t.text)) {
            PovrayValue v;
            v.kind = PovrayValue::Object;
            // The flag is cleared so that, after parseShape, it tells about this shape alone. It
            // is kept as objectIsPlane and the earlier value restored, so declaring a shape leaves
            // the surrounding state as it was.
            const bool before = unbounded_;
            unbounded_ = false;
            bool skipped = false;
            auto skips = std::make_shared<std::vector<std::string>>();
            // heldSkips_ points into a vector owned by this call, so the old pointer is put back
            // on the exception path too; otherwise it would outlive the vector. The value keeps
            // the vector along with the object.
            std::vector<std::string>* heldBefore = heldSkips_;
            heldSkips_ = skips.get();
            std::unique_ptr<CsgObject> object;
            try {
                object = parseShape(&skipped);
            } catch (...) {
                heldSkips_ = heldBefore;
                throw;
            }
            heldSkips_ = heldBefore;
            v.skips = skips;
            v.objectIsPlane = unbounded_;
            unbounded_ = before;
            v.object = std::shared_ptr<const CsgObject>(std::move(object));
            return v;
        }
        if (t.text == "transform") {
            PovrayValue v;
            v.kind = PovrayValue::Transform;
            PovrayTransform tr;
            parseTransformStep(tr);
            v.transform = tr;
            return v;
        }
        if (t.text == "array")
            return parseArray();
        if (t.text == "function")
            return parseFunction();
        if (t.text == "spline") {
            PovrayValue v = PovrayValue::opaque("spline");
            v.spline = parseSpline(rawNext());
            return v;
        }
        if (isOpaqueKeyword(t.text)) {
            const PovrayToken k = rawNext();
            // The braces are optional: a bare keyword gives the same opaque value, which remembers
            // just the word.
            if (peek().isSymbol("{"))
                skipBlock();
            return PovrayValue::opaque(k.text);
        }
    }
    return parseExpression();
}

// The entry for every nested expression. logic_ picks the starting level: with it off, parsing
// starts at sums, so <, &, | and ? are left for the caller. The nesting count bounds the
// recursion.
PovrayValue PovrayParser::parseExpression()
{
    enterNesting(peek());
    PovrayValue v = logic_ ? parseTernary() : parseSum();
    leaveNesting();
    return v;
}

// Both branches recurse here, so "a ? b : c ? d : e" groups to the right.
PovrayValue PovrayParser::parseTernary()
{
    PovrayValue c = parseOr();
    if (!peek(false).isSymbol("?"))
        return c;
    const PovrayToken q = rawNext();
    const bool truth = toFloat(c, q) != 0.0;
    // Both branches are evaluated whatever the condition says, because that is how their tokens
    // are passed; an error in the branch not chosen is therefore still reported.
    PovrayValue a = parseTernary();
    expectSymbol(":");
    PovrayValue b = parseTernary();
    return truth ? a : b;
}

// The result is 1 or 0, not one of the operands. The right side is read even when the left is
// already true, as its tokens must be passed.
PovrayValue PovrayParser::parseOr()
{
    PovrayValue a = parseAnd();
    while (peek(false).isSymbol("|")) {
        const PovrayToken op = rawNext();
        const double x = toFloat(a, op);
        const double y = toFloat(parseAnd(), op);
        a = PovrayValue::ofFloat(x != 0.0 || y != 0.0 ? 1.0 : 0.0);
    }
    return a;
}

// Binds tighter than '|': "1 | 0 & 0" is 1 | (0 & 0), which is 1. As with '|', both sides are
// evaluated.
PovrayValue PovrayParser::parseAnd()
{
    PovrayValue a = parseComparison();
    while (peek(false).isSymbol("&")) {
        const PovrayToken op = rawNext();
        const double x = toFloat(a, op);
        const double y = toFloat(parseComparison(), op);
        a = PovrayValue::ofFloat(x != 0.0 && y != 0.0 ? 1.0 : 0.0);
    }
    return a;
}

// Groups from the left with a result of 1 or 0, so "3 > 2 > 1" becomes 1 > 1 and gives 0.
PovrayValue PovrayParser::parseComparison()
{
    PovrayValue a = parseSum();
    for (;;) {
        const PovrayToken& t = peek(false);
        if (t.kind != PovrayToken::Symbol)
            return a;
        // Copied because t refers to the lookahead, which rawNext moves on from while the operator
        // is still needed.
        const std::string op = t.text;
        if (op != "<" && op != "<=" && op != "=" && op != "!=" && op != ">=" && op != ">")
            return a;
        // After a vector, '<' starts the next vector of a list written
        // without commas.
        if (a.kind != PovrayValue::Float && a.kind != PovrayValue::String)
            return a;
        const PovrayToken at = rawNext();
        if (a.kind == PovrayValue::String) {
            const PovrayValue b = parseSum();
            if (b.kind != PovrayValue::String || (op != "=" && op != "!="))
                fail(at, "strings compare only with '=' and '!=' to strings");
            // Equality of the texts is compared with whether '=' was asked: different texts with
            // '!=' give false == false, which is 1.
            a = PovrayValue::ofFloat((a.text == b.text) == (op == "=") ? 1.0 : 0.0);
            continue;
        }
        const double x = toFloat(a, at);
        const double y = toFloat(parseSum(), at);
        bool r = false;
        if (op == "<") r = x < y;
        else if (op == "<=") r = x <= y;
        else if (op == "=") r = x == y;
        else if (op == "!=") r = x != y;
        else if (op == ">=") r = x >= y;
        else r = x > y;
        a = PovrayValue::ofFloat(r ? 1.0 : 0.0);
    }
}

// Groups from the left, so 10 - 4 - 3 is 3. peek(false) keeps the search for another operator from
// carrying out a directive that follows the expression.
PovrayValue PovrayParser::parseSum()
{
    PovrayValue a = parseProduct();
    for (;;) {
        const PovrayToken& t = peek(false);
        if (!t.isSymbol("+") && !t.isSymbol("-"))
            return a;
        const PovrayToken op = rawNext();
        const PovrayValue b = parseProduct();
        // Has to come before componentwise, which assumes numeric operands.
        if (!a.isNumeric() || !b.isNumeric())
            fail(op, formatString("cannot apply '%s' to %s and %s", op.text.c_str(), povrayKindName(a),
                                  povrayKindName(b)));
        a = op.text == "+" ? componentwise(a, b, [](double x, double y) { return x + y; })
                           : componentwise(a, b, [](double x, double y) { return x - y; });
    }
}

// Works like parseSum one level tighter. Vectors multiply component by component: <1,2,3> *
// <2,2,2> is <2,4,6>, not a dot or cross product.
PovrayValue PovrayParser::parseProduct()
{
    PovrayValue a = parseUnary();
    for (;;) {
        const PovrayToken& t = peek(false);
        if (!t.isSymbol("*") && !t.isSymbol("/"))
            return a;
        const PovrayToken op = rawNext();
        const PovrayValue b = parseUnary();
        if (!a.isNumeric() || !b.isNumeric())
            fail(op, formatString("cannot apply '%s' to %s and %s", op.text.c_str(), povrayKindName(a),
                                  povrayKindName(b)));
        a = op.text == "*" ? componentwise(a, b, [](double x, double y) { return x * y; })
                           : componentwise(a, b, [](double x, double y) { return x / y; });
    }
}

// A sign applies to what parsePostfix returns, so -V.x negates the component. It binds tighter
// than '*' on its right, so "-2 * 3" is (-2) * 3.
PovrayValue PovrayParser::parseUnary()
{
    const PovrayToken& t = peek();
    if (t.isSymbol("-") || t.isSymbol("+") || t.isSymbol("!")) {
        const PovrayToken op = rawNext();
        // A row of signs recurses without passing through parseExpression, so it needs its own
        // nesting count.
        enterNesting(op);
        PovrayValue v = parseUnary();
        leaveNesting();
        // A plus sign returns the value without a type check, whereas '!' needs a float and '-' a
        // numeric value.
        if (op.text == "+")
            return v;
        if (op.text == "!")
            return PovrayValue::ofFloat(toFloat(v, op) == 0.0 ? 1.0 : 0.0);
        if (!v.isNumeric())
            fail(op, formatString("cannot negate %s", povrayKindName(v)));
        if (v.kind == PovrayValue::Float)
            v.number = -v.number;
        for (double& c : v.vec)
            c = -c;
        return v;
    }
    return parsePostfix(parsePrimary());
}

// A selector turns the value into a float, so a second one, as in V.x.y, fails the kind test on
// the next round.
PovrayValue PovrayParser::parsePostfix(PovrayValue v)
{
    while (peek(false).isSymbol(".")) {
        const PovrayToken dot = rawNext();
        const PovrayToken c = rawNext();
        if (!v.isNumeric() || v.kind == PovrayValue::Float)
            fail(dot, formatString("'.' needs a vector or colour, found %s", povrayKindName(v)));
        static const struct {
            const char* name;
            int index;
        } components[] = {{"x", 0}, {"y", 1}, {"z", 2}, {"t", 3}, {"u", 0}, {"v", 1}, {"red", 0},
                          {"green", 1}, {"blue", 2}, {"filter", 3}, {"transmit", 4}, {"gray", -1},
                          {"grey", -1}, {"hf", -2}};
        // -3 means no match; the table uses -1 for the grey value and -2 for hf, which are
        // computed from several components, and the others are plain indices.
        int index = -3;
        for (const auto& comp : components)
            if (c.isWord(comp.name))
                index = comp.index;
        if (index == -3)
            fail(c, "unknown component '." + c.text + "'");
        // Padded for the computed selectors alone. Plain ones look at the real size, so <1,2>.z is
        // an error and not 0.
        const std::vector<double> x = widened(v, 5);
        double r = 0.0;
        // The grey weights add up to 1, so white stays 1. For hf, red 0.5 and green 0.51 give 0.5
        // + 0.51 / 255 = 0.502.
        if (index == -1)
            r = 0.297 * x[0] + 0.589 * x[1] + 0.114 * x[2];
        else if (index == -2)
            r = x[0] + x[1] / 255.0;
        else if (static_cast<size_t>(index) < v.vec.size())
            r = v.vec[static_cast<size_t>(index)];
        else
            fail(c, formatString("the %s has no component '.%s'", povrayKindName(v), c.text.c_str()));
        v = PovrayValue::ofFloat(r);
    }
    return v;
}

// Reads two to five float components. Comparisons are turned off even inside outer parentheses,
// since otherwise the closing '>' would be read as an operator; a component that compares needs
// parentheses of its own.
PovrayValue PovrayParser::parseVectorLiteral()
{
    const PovrayToken open = expectSymbol("<");
    const bool before = logic_;
    logic_ = false;
    std::vector<double> c;
    for (;;) {
        const PovrayToken at = peek();
        const PovrayValue v = parseExpression();
        c.push_back(toFloat(v, at));
        // Commas between the components may be left out.
        if (acceptSymbol(",") || (!peek().isSymbol(">") && startsExpression(peek())))
            continue;
        break;
    }
    logic_ = before;
    expectSymbol(">");
    // Counted after the '>' has been read, so a single component or a sixth one is reported at the
    // opening '<'.
    if (c.size() < 2 || c.size() > 5)
        fail(open, formatString("a vector has 2 to 5 components, not %zu", c.size()));
    return PovrayValue::ofVector(std::move(c));
}

// Collects red, green, blue, filter and transmit in c, starting from zero. Parts apply in the
// order written, so in "rgb <1,0,0> red 0.5" the second value for red wins.
PovrayValue PovrayParser::parseColour()
{
    std::vector<double> c(5, 0.0);
    bool any = false;
    for (;;) {
        // What follows a complete colour may be a directive for later.
        const PovrayToken& t = peek(false);
        if (t.kind != PovrayToken::Word)
            break;
        const std::string w = t.text;
        if (w == "color" || w == "colour") {
            rawNext();
            continue;
        }
        if (w.rfind("rgb", 0) == 0 || w.rfind("srgb", 0) == 0) {
            // An identifier that merely starts with these letters is no colour keyword: it is left
            // to the code after the loop if nothing has been read yet, or to the caller otherwise.
            if (!isColourKeyword(w))
                break;
            const PovrayToken k = rawNext();
            // What follows "rgb" names the extra components, so its length gives the size: "rgbft"
            // leaves "ft" and n is 5. A single float is spread over all n.
            const std::string suffix = w.substr(w[0] == 's' ? 4 : 3);
            const size_t n = 3 + suffix.size();
            const PovrayValue v = parseExpression();
            const std::vector<double> x = toVector(v, n, k);
            for (size_t i = 0; i < 3; ++i)
                c[i] = x[i];
            if (suffix == "f" || suffix == "ft")
                c[3] = x[3];
            // The fourth number of rgbt is transmit, which is stored in slot 4: rgbt <1,0,0,0.5>
            // gives 1, 0, 0, 0, 0.5.
            if (suffix == "t")
                c[4] = x[3];
            if (suffix == "ft")
                c[4] = x[4];
            if (w[0] == 's') // sRGB to linear, as POV-Ray 3.7 reads it
                for (size_t i = 0; i < 3; ++i)
                    c[i] = c[i] <= 0.04045 ? c[i] / 12.92 : std::pow((c[i] + 0.055) / 1.055, 2.4);
            any = true;
            continue;
        }
        static const char* const parts[] = {"red", "green", "blue", "filter", "transmit"};
        int part = -1;
        for (int i = 0; i < 5; ++i)
            if (w == parts[i])
                part = i;
        // The table's order matches the slots of c, so the index found is the slot to set.
        if (part >= 0) {
            rawNext();
            c[static_cast<size_t>(part)] = parseFloat();
            any = true;
            continue;
        }
        // Writes the same slot as transmit.
        if (w == "alpha") {
            rawNext();
            c[4] = parseFloat();
            any = true;
            continue;
        }
        // Once a colour has been read, a word that is none of its parts belongs to whatever comes
        // next.
        if (any)
            break;
        // A colour identifier or expression, which the parts after it may change.
        const PovrayToken at = peek();
        const PovrayValue v = parseExpression();
        c = toVector(v, 5, at);
        // Widening a float fills all five slots, but as a colour it should set just red, green and
        // blue: 0.5 becomes 0.5, 0.5, 0.5, 0, 0.
        if (v.kind != PovrayValue::Colour && v.kind == PovrayValue::Float)
            c[3] = c[4] = 0.0;
        any = true;
    }
    // Reached when the colour does not start with a word, as in "color <1, 0.5, 0>", or starts
    // with an identifier that resembles an rgb keyword.
    if (!any) {
        const PovrayToken at = peek();
        const PovrayValue v = parseExpression();
        c = toVector(v, 5, at);
    }
    return PovrayValue::ofVector(std::move(c), PovrayValue::Colour);
}

// Reads one index per dimension and returns the slot, which may hold null. The pointer is into the
// array's items, so callers keep the array alive and do not hold the pointer across a change of
// its size.
std::shared_ptr<PovrayValue>* PovrayParser::arrayElement(PovrayArray& array, const PovrayToken& at)
{
    size_t index = 0;
    for (size_t d = 0; d < array.sizes.size(); ++d) {
        expectSymbol("[");
        const PovrayToken it = peek();
        const double i = parseFloat();
        expectSymbol("]");
        // The small addition absorbs rounding from computed indices: 2.9999999999 counts as 3,
        // while 2.7 still becomes 2.
        const double whole = std::floor(i + 1e-9);
        // Written as a negation so that NaN, which fails both comparisons, is rejected before the
        // conversion to size_t.
        if (!(whole >= 0.0 && whole < array.sizes[d]))
            fail(it, formatString("array index %g is out of range 0..%d", i, array.sizes[d] - 1));
        // Row by row, the last index running fastest: with sizes [2][3], A[1][2] gives 0 * 2 + 1 =
        // 1, then 1 * 3 + 2 = 5.
        index = index * static_cast<size_t>(array.sizes[d]) + static_cast<size_t>(whole);
    }
    (void)at;
    return &array.items[index];
}

// Called with the name already read. Looks at what follows to tell an element access, a call of a
// function or spline, and a plain use apart; without brackets or parentheses the value itself is
// returned.
PovrayValue PovrayParser::parseIdentifierValue(const PovrayToken& t, const std::shared_ptr<PovrayValue>& value)
{
    if (value->kind == PovrayValue::Array && peek(false).isSymbol("[")) {
        const std::shared_ptr<PovrayArray> held = value->array; // alive while its index is read
        const std::shared_ptr<PovrayValue> element = *arrayElement(*held, t);
        if (!element)
            fail(t, "the array element of '" + t.text + "' is not initialised");
        // Functions and splines may be array elements too, so F[2](x) takes its arguments after
        // the index.
        if (element->kind == PovrayValue::Opaque && element->spline && peek(false).isSymbol("("))
            return evaluateSpline(*element->spline, t);
        if (element->kind == PovrayValue::Opaque && element->text == "function" && peek(false).isSymbol("("))
            return callUserFunction(*element, t);
        return *element;
    }
    // An array is copied when one of its copies changes an element (#declare
    // A[i] = ...), not here: a scene passing an array to dimension_size in a
    // loop would copy it every round.
    PovrayValue v = *value;
    if (v.kind == PovrayValue::Opaque && v.text == "function" && peek(false).isSymbol("("))
        return callUserFunction(v, t);
    if (v.kind == PovrayValue::Opaque && v.text == "spline" && v.spline && peek(false).isSymbol("("))
        return evaluateSpline(*v.spline, t);
    return v;
}

// Reads entries up to the '}': a kind word, another spline to start from, or a time with its
// point. The commas are optional.
std::shared_ptr<const PovraySpline> PovrayParser::parseSpline(const PovrayToken& keyword)
{
    auto spline = std::make_shared<PovraySpline>();
    expectSymbol("{");
    while (!acceptSymbol("}")) {
        const PovrayToken& t = peek();
        if (t.kind == PovrayToken::End)
            fail(keyword, "'{' of spline is not closed by '}'");
        PovraySpline::Kind kind;
        if (t.kind == PovrayToken::Word && PovraySpline::kindOf(t.text, kind)) {
            rawNext();
            spline->kind = kind;
            continue;
        }
        if (t.kind == PovrayToken::Word) {
            const std::shared_ptr<PovrayValue> bound = symbols_.find(t.text);
            // The second token decides: a spline's name followed by '(' is a call that yields a
            // number or vector, while the bare name stands for the whole spline. Taking it
            // replaces the kind and points read so far, so it belongs at the start.
            if (bound && bound->kind == PovrayValue::Opaque && bound->spline && !rawPeek(true).isSymbol("(")) {
                rawNext();
                *spline = *bound->spline; // a copy to add to
                continue;
            }
        }
        const PovrayToken at = peek();
        const double time = parseFloat();
        acceptSymbol(",");
        const PovrayToken pointAt = peek();
        const PovrayValue point = parseExpression();
        if (!point.isNumeric())
            fail(pointAt, formatString("vector expected, found %s", povrayKindName(point)));
        // A float point is spread to three components; a vector keeps the size it was written
        // with.
        spline->add(time, point.kind == PovrayValue::Float ? widened(point, 3) : point.vec);
        acceptSymbol(",");
        (void)at;
    }
    return spline;
}

void PovrayParser::warnApproximated(const std::string& place, const std::string& kind)
{
    // insert reports whether the kind is new, so one kind of approximation is warned of once, at
    // the first place it is met, however often the function is called.
    if (approximated_.insert(kind).second)
        warnAt(place, kind + " is approximated");
}

std::shared_ptr<const PovrayPattern> PovrayParser::parsePattern(const PovrayToken& keyword)
{
    auto pattern = std::make_shared<PovrayPattern>();
    PovrayTransform modifiers;
    parsePatternBody(*pattern, modifiers, expectSymbol("{"));
    // The modifiers move the pattern, so a point to be evaluated goes the opposite way: under a
    // scale of 2, the point 4 looks up the pattern at 2.
    pattern->toPattern = modifiers.inverted();
    (void)keyword;
    return pattern;
}

// The first word that is not handled specially is the pattern's kind; later ones are modifiers.
// What cannot be reproduced is noted in approximations without a warning, which callUserFunction
// gives if the function is really called.
void PovrayParser::parsePatternBody(PovrayPattern& pattern, PovrayTransform& modifiers, const PovrayToken& open)
{
    bool kindRead = false;
    while (!acceptSymbol("}")) {
        const PovrayToken& t = peek();
        if (t.kind == PovrayToken::End)
            fail(open, "'{' of pattern is not closed by '}'");
        if (parseTransformStep(modifiers))
            continue;
        if (t.kind != PovrayToken::Word) {
            if (!startsExpression(t))
                fail(t, formatString("unexpected '%s' in pattern", t.text.c_str()));
            parseExpression(); // a value of the kind (mandel 25, ...)
            continue;
        }
        const PovrayToken w = rawNext();
        if (w.text == "pigment_pattern") {
            // Its pigment's pattern; the colour map is not applied.
            parsePatternBody(pattern, modifiers, expectSymbol("{"));
            kindRead = true;
            continue;
        }
        if (w.text == "turbulence") {
            // A single float applies to all three axes.
            const std::vector<double> v = toVector(parseExpression(), 3, w);
            for (int i = 0; i < 3; ++i)
                pattern.turbulence[i] = v[static_cast<size_t>(i)];
            pattern.approximations.emplace_back(where(w), "turbulence");
            continue;
        }
        if (w.text == "octaves" || w.text == "omega" || w.text == "lambda") {
            const double v = parseFloat();
            if (w.text == "octaves")
                pattern.octaves = static_cast<int>(std::clamp(v, 1.0, 10.0));
            else if (w.text == "omega")
                pattern.omega = v;
            else
                pattern.lambda = v;
            continue;
        }
        // Tested before the kind, so that a block such as a colour map standing first is not
        // mistaken for the pattern's kind.
        if (peek().isSymbol("{")) { // colour maps, warps and the like
            skipBlock();
            continue;
        }
        if (!kindRead) {
            kindRead = true;
            if (PovrayPattern::kindOf(w.text, pattern.kind)) {
                if (pattern.kind == PovrayPattern::Gradient) {
                    std::vector<double> d = parseVector(3);
                    // The direction is stored with length 1: <0,3,4> has length 5 and becomes
                    // <0,0.6,0.8>. The negated test also rejects NaN.
                    const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                    if (!(n > 0.0) || !std::isfinite(n))
                        fail(w, "the gradient's vector has no length");
                    for (int i = 0; i < 3; ++i)
                        pattern.direction[i] = d[static_cast<size_t>(i)] / n;
                }
            } else {
                // An unknown kind leaves pattern.kind at what it was and is noted, with different
                // wording for a declared name and a plain word.
                pattern.approximations.emplace_back(
                    where(w), symbols_.find(w.text) ? "the pattern of '" + w.text + "'" : w.text);
            }
            continue;
        }
        // Any other modifier with its value (frequency 2, ramp_wave, ...) is
        // left out, which changes the value: say so when it is evaluated.
        pattern.approximations.emplace_back(where(w), "a pattern with " + w.text);
        if (startsExpression(peek()))
            parseExpression();
    }
}

// Reads the argument list and evaluates the spline at t, with comparisons allowed inside the
// parentheses as in other argument lists.
PovrayValue PovrayParser::evaluateSpline(const PovraySpline& spline, const PovrayToken& name)
{
    expectSymbol("(");
    const bool logic = logic_;
    logic_ = true;
    const double t = parseFloat();
    // S(t, kind) evaluates the points as another kind.
    PovraySpline other;
    // `other` is declared outside the branch because this pointer may refer to it until the
    // evaluation below. Working on a copy leaves the declared spline's kind unchanged.
    const PovraySpline* use = &spline;
    if (acceptSymbol(",")) {
        const PovrayToken k = rawNext();
        PovraySpline::Kind kind;
        if (k.kind != PovrayToken::Word || !PovraySpline::kindOf(k.text, kind))
            fail(k, "a spline kind expected");
        other = spline;
        other.kind = kind;
        use = &other;
    }
    expectSymbol(")");
    logic_ = logic;
    std::vector<double> value = use->at(t);
    if (value.empty())
        fail(name, "the spline has no points");
    // A vector value has at least two components, so a one-component result is padded with a zero.
    if (value.size() < 2)
        value.resize(2, 0.0);
    return PovrayValue::ofVector(std::move(value));
}

// Pattern, spline and transform bodies are read now into the value. Any other body is kept as a
// token range in a PovrayMacro, for callUserFunction to read with its parameters bound.
PovrayValue PovrayParser::parseFunction()
{
    const PovrayToken k = rawNext(); // "function"
    PovrayValue v = PovrayValue::opaque("function");
    auto body = std::make_shared<PovrayMacro>();
    body->name = "function";
    if (rawPeek().isSymbol("(")) {
        rawNext();
        for (PovrayToken t = rawNext(); !t.isSymbol(")"); t = rawNext()) {
            if (t.isSymbol(","))
                continue;
            if (t.kind != PovrayToken::Word)
                fail(t, "parameter name expected in function");
            body->params.push_back(t.text);
        }
    } else {
        // A function written without a parameter list takes x, y and z.
        body->params = {"x", "y", "z"};
    }
    const PovrayToken open = expectSymbol("{");
    if (peek().isWord("pattern")) {
        v.pattern = parsePattern(rawNext());
        expectSymbol("}");
        return v;
    }
    if (peek().isWord("spline")) {
        v.spline = parseSpline(rawNext());
        expectSymbol("}");
        return v;
    }
    if (peek().isWord("transform")) {
        PovrayTransform t;
        parseTransformStep(t);
        expectSymbol("}");
        v.transform = t;
        v.transformFunction = true;
        return v;
    }
    // The body is passed over here and read when the function is called.
    body->file = frames_.back().file;
    body->bodyStart = frames_.back().pos;
    // Starts at 1 for the brace already read; inner braces raise and lower it, and the loop ends
    // on the one that matches.
    int depth = 1;
    while (depth > 0) {
        const PovrayToken t = rawNext();
        if (t.kind == PovrayToken::End)
            fail(open, "'{' of function is not closed by '}'");
        depth += t.isSymbol("{") ? 1 : t.isSymbol("}") ? -1 : 0;
    }
    // The index of the closing brace, so the range excludes it and the frame of a call stops right
    // before it.
    body->bodyEnd = frames_.back().pos - 1;
    body->optional.assign(body->params.size(), false);
    v.macro = body;
    (void)k;
    return v;
}

// Evaluates the function by whichever body it has. For an expression body it works like a macro
// call: bind parameters in a new scope, push a frame over the body, read one expression, then undo
// it all.
PovrayValue PovrayParser::callUserFunction(const PovrayValue& function, const PovrayToken& name)
{
    if (function.spline)
        return evaluateSpline(*function.spline, name);
    enterNesting(name);
    // The arguments are read before any scope or frame is pushed, so names in them are the
    // caller's.
    const std::vector<PovrayValue> args = parseArguments(0, 64, name);
    std::vector<double> x;
    for (const PovrayValue& a : args)
        x.push_back(toFloat(a, name));
    if (function.pattern) {
        if (x.size() > 3)
            fail(name, formatString("the function takes 3 arguments, %zu given", x.size()));
        // Missing coordinates count as 0, here and for a transform function.
        x.resize(3, 0.0);
        for (const auto& [place, kind] : function.pattern->approximations)
            warnApproximated(place, kind);
        leaveNesting();
        return PovrayValue::ofFloat(function.pattern->at(x.data()));
    }
    if (function.transformFunction) {
        x.resize(3, 0.0);
        double out[3];
        function.transform.applyPoint(x.data(), out);
        leaveNesting();
        return PovrayValue::ofVector({out[0], out[1], out[2]});
    }
    if (!function.macro)
        fail(name, "this function (a pattern, pigment or spline) is not evaluated");
    const PovrayMacro& body = *function.macro;
    // Extra arguments are an error, while missing ones are bound to 0 below: with parameters x, y
    // and the body x*x + y, F(3) gives 9.
    if (x.size() > body.params.size())
        fail(name, formatString("the function takes %zu arguments, %zu given", body.params.size(), x.size()));
    if (macroDepth_ >= options_.maxMacroDepth)
        fail(name, formatString("macros and include files nested deeper than %d levels", options_.maxMacroDepth));
    ++macroDepth_;
    // A scope of its own lets the parameters hide outer names, including built-in ones such as x,
    // and vanish after the call.
    symbols_.push();
    for (size_t i = 0; i < body.params.size(); ++i)
        symbols_.local(body.params[i], std::make_shared<PovrayValue>(PovrayValue::ofFloat(i < x.size() ? x[i] : 0.0)));
    Frame f;
    f.kind = Frame::Function;
    f.file = body.file;
    f.pos = body.bodyStart;
    f.stop = body.bodyEnd;
    f.controlBase = controls_.size();
    frames_.push_back(f);
    // Noted so that the check after the expression can tell whether reading ended in this same
    // frame.
    const size_t depth = frames_.size();
    const bool logic = logic_;
    // The body may compare without parentheses of its own, as in function(x) { x > 0 }.
    logic_ = true;
    const PovrayToken at = peek();
    if (at.isWord("internal") || at.isWord("pattern") || at.isWord("pigment") || at.isWord("spline"))
        fail(at, "the function's " + at.text + " body is not evaluated");
    PovrayValue result = parseExpression();
    logic_ = logic;
    // The position must be exactly at the closing brace. Tokens left over, as in { x y }, mean the
    // body held more than one expression.
    if (frames_.size() != depth || frames_.back().pos != frames_.back().stop)
        fail(peek(), "the function body is not one expression");
    // Undoes the set-up in reverse. Frame, scope, macro depth and nesting must each be released
    // once, or later reads and limits would be off.
    frames_.pop_back();
    symbols_.pop();
    --macroDepth_;
    leaveNesting();
    return result;
}

// Reads the sizes, then an optional initialiser. Elements without a value stay null, which #ifdef
// reports as undefined and parseIdentifierValue refuses to read.
PovrayValue PovrayParser::parseArray()
{
    const PovrayToken k = rawNext(); // "array"
    auto array = std::make_shared<PovrayArray>();
    size_t total = 1;
    expectSymbol("[");
    for (;;) {
        const PovrayToken at = peek();
        const double n = parseFloat();
        expectSymbol("]");
        // The first test is negated to catch NaN as well. A fraction is cut off, so [2.9] makes
        // two elements.
        if (!(n >= 1.0) || n > static_cast<double>(MAX_ARRAY_ELEMENTS))
            fail(at, formatString("array size %g is not between 1 and %zu", n, MAX_ARRAY_ELEMENTS));
        array->sizes.push_back(static_cast<int>(n));
        total *= static_cast<size_t>(n);
        if (total > MAX_ARRAY_ELEMENTS)
            fail(at, formatString("the array has more than %zu elements", MAX_ARRAY_ELEMENTS));
        // A directive after the sizes belongs to what follows the declaration.
        if (!peek(false).isSymbol("["))
            break;
        rawNext();
    }
    (void)k;
    array->items.resize(total);
    if (peek(false).isSymbol("{")) {
        size_t index = 0;
        // The running index is shared by all levels of the recursion, which is why it lives here
        // and is passed by reference.
        fillArray(*array, 0, index);
    }
    PovrayValue v;
    v.kind = PovrayValue::Array;
    v.array = array;
    return v;
}

// Fills one dimension and recurses for the next, storing at the last one. Elements land in the
// order arrayElement computes: for [2][3], the last item of {{1,2,3},{4,5,6}} goes to slot 5,
// which is A[1][2].
void PovrayParser::fillArray(PovrayArray& array, size_t dim, size_t& index)
{
    const PovrayToken open = expectSymbol("{");
    enterNesting(open);
    for (int i = 0; i < array.sizes[dim]; ++i) {
        // The comma between items may be missing, but a '}' here means too few items; an
        // initialiser must supply the full size.
        if (i > 0 && !acceptSymbol(",") && peek().isSymbol("}"))
            fail(open, formatString("the array initialiser has %d items, %d expected", i, array.sizes[dim]));
        if (peek().isSymbol("}")) {
            // A trailing comma before the brace.
            fail(open, formatString("the array initialiser has %d items, %d expected", i, array.sizes[dim]));
        }
        if (dim + 1 < array.sizes.size())
            fillArray(array, dim + 1, index);
        else
            array.items[index++] = std::make_shared<PovrayValue>(parseValue());
    }
    // One comma after the last item is accepted; a further item then fails at the expected '}'.
    acceptSymbol(",");
    expectSymbol("}");
    leaveNesting();
}

// Tells from one token, without reading it, whether a value may follow; lists without commas and
// optional pattern arguments depend on it. A word counts if it names a numeric symbol or a
// function.
bool PovrayParser::startsExpression(const PovrayToken& t)
{
    if (t.kind == PovrayToken::Number || t.kind == PovrayToken::String)
        return true;
    if (t.kind == PovrayToken::Symbol)
        return t.text == "(" || t.text == "<" || t.text == "-" || t.text == "+" || t.text == "!";
    if (t.kind != PovrayToken::Word)
        return false;
    const std::shared_ptr<PovrayValue> v = symbols_.find(t.text);
    return (v && v->isNumeric()) || isFunction(t.text);
}

// The order of the tests sets which meaning of a word wins: colour keywords, then declared
// symbols, then constants, axis vectors and functions. A scene can thus redefine "x" or "pi", but
// not "rgb".
PovrayValue PovrayParser::parsePrimary()
{
    const PovrayToken& t = peek();
    if (t.kind == PovrayToken::Number)
        return PovrayValue::ofFloat(rawNext().number);
    if (t.kind == PovrayToken::String)
        return PovrayValue::ofString(rawNext().text);
    if (t.isSymbol("(")) {
        rawNext();
        // Parentheses turn the comparison and logic operators on, and the previous mode returns
        // with the ')'. This is why (1 < 2) is 1 while a bare 1 < 2 stops after the 1.
        const bool before = logic_;
        logic_ = true;
        PovrayValue v = parseExpression();
        logic_ = before;
        expectSymbol(")");
        return v;
    }
    if (t.isSymbol("<"))
        return parseVectorLiteral();
    if (t.kind != PovrayToken::Word)
        fail(t, t.kind == PovrayToken::End ? std::string("expression expected, found the end of the file")
                                           : "expression expected, found '" + t.text + "'");
    // Copied because t refers to the lookahead token, which the reads below replace.
    const std::string w = t.text;
    if (isColourKeyword(w))
        return parseColour();
    // An identifier first: scenes may shadow some built-in names.
    if (const std::shared_ptr<PovrayValue> v = symbols_.find(w)) {
        const PovrayToken id = rawNext();
        return parseIdentifierValue(id, v);
    }
    // The values -1 and -2 are markers, not results: they select the name of the first loaded file
    // and the current #version value below.
    static const struct {
        const char* name;
        double value;
    } constants[] = {{"pi", 3.141592653589793}, {"tau", 6.283185307179586}, {"true", 1}, {"yes", 1},
                     {"on", 1}, {"false", 0}, {"no", 0}, {"off", 0}, {"clock", 0}, {"clock_delta", 1},
                     {"clock_on", 0}, {"frame_number", 0}, {"initial_clock", 0}, {"final_clock", 0},
                     {"initial_frame", 0}, {"final_frame", 0}, {"image_width", 800},
                     {"image_height", 600}, {"input_file_name", -1}, {"version", -2}};
    for (const auto& c : constants)
        if (w == c.name) {
            rawNext();
            if (c.value == -1)
                return PovrayValue::ofString(files_.empty() ? std::string() : files_.front()->name);
            if (c.value == -2)
                return PovrayValue::ofFloat(version_);
            return PovrayValue::ofFloat(c.value);
        }
    // The size column gives t four components and u and v two. Sums pad the shorter vector, so x +
    // t is <1,0,0,1>.
    static const struct {
        const char* name;
        double x, y, z, w;
        size_t size;
    } axes[] = {{"x", 1, 0, 0, 0, 3}, {"y", 0, 1, 0, 0, 3}, {"z", 0, 0, 1, 0, 3}, {"t", 0, 0, 0, 1, 4},
                {"u", 1, 0, 0, 0, 2}, {"v", 0, 1, 0, 0, 2}};
    for (const auto& a : axes)
        if (w == a.name) {
            rawNext();
            std::vector<double> c{a.x, a.y, a.z, a.w};
            // Drops the unused tail, so that the vector has its proper size when selectors or sums
            // look at it.
            c.resize(a.size);
            return PovrayValue::ofVector(std::move(c));
        }
    if (isFunction(w))
        return callFunction(rawNext());
    // Reached when the word is no keyword, symbol, constant, axis or function, so a misspelt name
    // is reported at its own position.
    fail(t, "undeclared identifier '" + w + "'");
}
