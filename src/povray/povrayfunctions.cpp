// The built-in functions of expressions. rand and seed follow POV-Ray's own
// generator: a 32-bit linear congruential sequence (multiplier 1812433253,
// increment 12345) started at the seed's integer part, each value divided by
// 2^32 - 1.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <unordered_set>

#include "povray/povrayerror.h"
#include "povray/povraynoise.h"
#include "povray/povrayparser.h"
#include "util/formatstring.h"

namespace {

using Unary = double (*)(double);

// The map is built on the first call and returned by reference, so every call sees the same
// object; callFunction depends on that when it compares an iterator from one call with end() from
// another. The lambdas are there because the std math names are overloaded, while a captureless
// lambda converts to the plain Unary pointer.
const std::map<std::string, Unary>& unaryFunctions()
{
    // Each entry takes one float and returns one float, with angles in radians. The int entry
    // truncates toward zero, so -2.7 gives -2 where floor gives -3, and ln is the natural
    // logarithm while log is base ten.
    static const std::map<std::string, Unary> f = {
        {"sin", [](double a) { return std::sin(a); }},
        {"cos", [](double a) { return std::cos(a); }},
        {"tan", [](double a) { return std::tan(a); }},
        {"asin", [](double a) { return std::asin(a); }},
        {"acos", [](double a) { return std::acos(a); }},
        {"atan", [](double a) { return std::atan(a); }},
        {"sinh", [](double a) { return std::sinh(a); }},
        {"cosh", [](double a) { return std::cosh(a); }},
        {"tanh", [](double a) { return std::tanh(a); }},
        {"asinh", [](double a) { return std::asinh(a); }},
        {"acosh", [](double a) { return std::acosh(a); }},
        {"atanh", [](double a) { return std::atanh(a); }},
        {"sqrt", [](double a) { return std::sqrt(a); }},
        {"exp", [](double a) { return std::exp(a); }},
        {"ln", [](double a) { return std::log(a); }},
        {"log", [](double a) { return std::log10(a); }},
        {"abs", [](double a) { return std::fabs(a); }},
        {"floor", [](double a) { return std::floor(a); }},
        {"ceil", [](double a) { return std::ceil(a); }},
        {"int", [](double a) { return std::trunc(a); }},
        {"radians", [](double a) { return a * 0.017453292519943295; }},
        {"degrees", [](double a) { return a * 57.29577951308232; }},
    };
    return f;
}

// Names that callFunction handles by comparing strings. A new function needs both an entry here,
// so that isFunction recognises it, and a branch in callFunction; with the entry alone a call ends
// at the final fail there.
const char* const otherFunctions[] = {
    "atan2", "pow", "min", "max", "mod", "div", "select", "vlength", "vnormalize", "vdot", "vcross", "vrotate",
    "vaxis_rotate", "str", "concat", "chr", "strlen", "substr", "file_exists", "seed", "rand", "defined",
    "dimensions", "dimension_size", "val", "asc", "strcmp", "strupr", "strlwr", "vstr", "bitwise_and",
    "bitwise_or", "bitwise_xor", "inside", "trace", "min_extent", "max_extent", "vturbulence", "datetime", "now"};

// Both vectors must hold at least three components, since they are indexed without a check; the
// caller gets them from toVector with a size of 3.
std::vector<double> axisRotate(const std::vector<double>& p, const std::vector<double>& axis, double degrees)
{
    const double a[3] = {axis[0], axis[1], axis[2]};
    const PovrayTransform r = PovrayTransform::axisRotation(a, degrees);
    const double in[3] = {p[0], p[1], p[2]};
    double out[3];
    r.applyPoint(in, out);
    return {out[0], out[1], out[2]};
}

} // namespace

// Reads its own argument list instead of using parseArguments, because trace may end in the name
// of a variable to write to, not a value to evaluate. The name token is already consumed and the
// next symbol must be the opening parenthesis.
PovrayValue PovrayParser::querySolid(const PovrayToken& name)
{
    // The object's converted solid answers: the same solid the scene's mesh
    // is made of.
    const std::string& f = name.text;
    expectSymbol("(");
    // The flag is on while the arguments are parsed and goes back to the caller's setting after
    // the closing parenthesis, so a call nested in another expression leaves the outer mode as it
    // was.
    const bool logic = logic_;
    logic_ = true;
    const PovrayToken at = peek();
    const PovrayValue object = parseValue();
    if (object.kind != PovrayValue::Object)
        fail(at, formatString("%s needs an object, found %s", f.c_str(), povrayKindName(object)));
    std::vector<double> a, b;
    // Stays null unless trace is given a fourth argument, so the later null tests also mean "no
    // normal was asked for".
    std::shared_ptr<PovrayValue> normalOut;
    if (f == "inside" || f == "trace") {
        expectSymbol(",");
        a = parseVector();
    }
    if (f == "trace") {
        expectSymbol(",");
        b = parseVector();
        if (acceptSymbol(",")) {
            const PovrayToken id = rawNext();
            if (id.kind != PovrayToken::Word)
                fail(id, "identifier expected for the normal trace gives back");
            // An existing variable is reused and its value overwritten whatever its kind; an
            // unknown name is declared first. Holding the shared pointer lets the normal be stored
            // once the query has run, on the unconverted path as well.
            normalOut = symbols_.find(id.text);
            if (!normalOut) {
                normalOut = std::make_shared<PovrayValue>();
                symbols_.declare(id.text, normalOut);
            }
        }
    }
    expectSymbol(")");
    logic_ = logic;
    // The value is an object but carries no solid. The normal is still set, to zero, so that the
    // variable named in the call holds a vector afterwards. Below this block object.object is
    // known to be non-null.
    if (!object.object) {
        if (normalOut)
            *normalOut = PovrayValue::ofVector({0, 0, 0});
        if (f == "min_extent" || f == "max_extent") {
            // A shape left out (text above all) still needs a box of some
            // size: a scene dividing by its width would stop. POV-Ray's box
            // of a text is about a unit per letter; this one is a unit cube.
            warn(name, f + " of an object that is not converted is taken from the box <0,0,0>, <1,1,1>");
            return PovrayValue::ofVector(f == "min_extent" ? std::vector<double>{0, 0, 0}
                                                           : std::vector<double>{1, 1, 1});
        }
        // POV-Ray would find the shape's surface; a scene placing things
        // where trace hits them then piles them up at the origin.
        warn(name, f == "inside" ? "inside of an object that is not converted is taken as outside"
                                 : "trace of an object that is not converted finds no surface");
        return f == "inside" ? PovrayValue::ofFloat(0.0) : PovrayValue::ofVector({0, 0, 0});
    }
    if (f == "inside")
        return PovrayValue::ofFloat(solids_.inside(object.object, a.data()) ? 1.0 : 0.0);
    if (f == "trace") {
        const PovraySolidQuery::Hit hit = solids_.trace(object.object, a.data(), b.data());
        if (normalOut)
            *normalOut = PovrayValue::ofVector({hit.normal[0], hit.normal[1], hit.normal[2]});
        return PovrayValue::ofVector({hit.point[0], hit.point[1], hit.point[2]});
    }
    double lo[3], hi[3];
    // Without bounds both extents come back as the zero vector, so the box has no size.
    if (!solids_.bounds(object.object, lo, hi))
        return PovrayValue::ofVector({0, 0, 0});
    const double* c = f == "min_extent" ? lo : hi;
    return PovrayValue::ofVector({c[0], c[1], c[2]});
}

// Answers from one set merged out of both name tables. The lambda runs once, on the first call,
// and later calls only do a lookup.
bool PovrayParser::isFunction(const std::string& name) const
{
    static const std::unordered_set<std::string> names = [] {
        std::unordered_set<std::string> all(std::begin(otherFunctions), std::end(otherFunctions));
        for (const auto& [n, f] : unaryFunctions())
            all.insert(n);
        return all;
    }();
    return names.count(name) != 0;
}

// Parses a parenthesised, comma-separated list and checks its length against min and max, both
// inclusive. The values come back unconverted, so checking their kinds is left to the caller.
std::vector<PovrayValue> PovrayParser::parseArguments(size_t min, size_t max, const PovrayToken& name)
{
    std::vector<PovrayValue> args;
    expectSymbol("(");
    // Saved in a local because parseValue can meet another function call, which comes back through
    // here; each level then restores the setting it found.
    const bool before = logic_;
    logic_ = true;
    // An empty pair of parentheses is accepted at this point and gives no arguments; the count
    // check below then rejects it if min is above zero.
    if (!peek().isSymbol(")")) {
        do
            args.push_back(parseValue());
        while (acceptSymbol(","));
    }
    logic_ = before;
    expectSymbol(")");
    // Counting happens after the whole list is read, so the message can say how many arguments
    // were given.
    if (args.size() < min || args.size() > max)
        fail(name, min == max ? formatString("%s takes %zu arguments, %zu given", name.text.c_str(), min, args.size())
                              : formatString("%s takes %zu to %zu arguments, %zu given", name.text.c_str(), min,
                                             max, args.size()));
    return args;
}

// Shared by str and vstr. The width is cut to an integer and limited to 200 characters, and the
// precision to 40 digits. For 3.14159 with precision 3, width 8 gives "   3.142" and width -8
// gives "0003.142".
PovrayValue PovrayParser::formatNumber(double value, double width, double precision) const
{
    // Negative width pads with zeros; negative precision means the default six.
    const int w = static_cast<int>(width);
    const int p = precision < 0 ? 6 : static_cast<int>(std::min(precision, 40.0));
    const int aw = std::min(std::abs(w), 200);
    std::string s = w < 0 ? formatString("%0*.*f", aw, p, value) : formatString("%*.*f", aw, p, value);
    return PovrayValue::ofString(s);
}

// Dispatches on the name in stages: one-argument math first, then the forms that read their own
// arguments, then a common parse followed by one branch per function. The order matters, because
// once the common parse has run the argument tokens are consumed.
PovrayValue PovrayParser::callFunction(const PovrayToken& name)
{
    const std::string& f = name.text;
    const auto unary = unaryFunctions().find(f);
    if (unary != unaryFunctions().end()) {
        const std::vector<PovrayValue> a = parseArguments(1, 1, name);
        return PovrayValue::ofFloat(unary->second(toFloat(a[0], name)));
    }
    // Handled before the common parse because the argument may be a name that is not declared, so
    // it is read as an identifier and not evaluated.
    if (f == "defined") {
        expectSymbol("(");
        const std::string id = expectIdentifier();
        bool defined = symbols_.find(id) != nullptr;
        // With an index after the name the question is about one element: the array must exist,
        // and the result is true only if that slot holds a value.
        if (defined && rawPeek().isSymbol("[")) {
            const std::shared_ptr<PovrayValue> arr = symbols_.find(id);
            if (arr->kind != PovrayValue::Array)
                fail(name, "'" + id + "' is not an array");
            defined = *arrayElement(*arr->array, name) != nullptr;
        }
        expectSymbol(")");
        return PovrayValue::ofFloat(defined ? 1.0 : 0.0);
    }
    // A bare word with no argument list, so nothing is consumed after it.
    if (f == "now")
        return PovrayValue::ofFloat(0.0);
    if (f == "min_extent" || f == "max_extent" || f == "inside" || f == "trace")
        return querySolid(name);
    if (f == "vturbulence") {
        const std::vector<PovrayValue> a = parseArguments(4, 4, name);
        const std::vector<double> p = toVector(a[3], 3, name);
        double out[3];
        // The third argument is limited to 1 to 10 before the cast, so 0 becomes 1, 12 becomes 10
        // and 3.7 becomes 3.
        povraynoise::vturbulence(toFloat(a[0], name), toFloat(a[1], name),
                                 static_cast<int>(std::clamp(toFloat(a[2], name), 1.0, 10.0)), p.data(), out);
        warnApproximated(where(name), "vturbulence");
        return PovrayValue::ofVector({out[0], out[1], out[2]});
    }

    const bool vectorFunction = f == "vnormalize" || f == "vcross" || f == "vrotate" || f == "vaxis_rotate";
    std::vector<PovrayValue> a;
    // Sets the argument count for each remaining function. The branches below index the list
    // without checking its size, so a limit changed here must match what the branch reads. The
    // prefix test gives the bitwise functions 2 to 64 arguments and the rest of this group exactly
    // two.
    if (f == "atan2" || f == "pow" || f == "mod" || f == "div" || f == "vdot" || f == "vcross" ||
        f == "vrotate" || f == "strcmp" || f == "bitwise_and" || f == "bitwise_or" || f == "bitwise_xor")
        a = parseArguments(2, f.rfind("bitwise", 0) == 0 ? 64 : 2, name);
    else if (f == "min" || f == "max" || f == "concat")
        a = parseArguments(1, 1u << 16, name);
    else if (f == "select")
        a = parseArguments(3, 4, name);
    else if (f == "str" || f == "substr" || f == "vaxis_rotate" || f == "vstr")
        a = parseArguments(3, f == "vstr" ? 5 : 3, name);
    else if (f == "dimension_size")
        a = parseArguments(2, 2, name);
    else if (f == "datetime")
        a = parseArguments(1, 2, name);
    else
        a = parseArguments(1, 1, name);

    // These helpers convert an argument only when a branch asks for it, so a wrong kind is
    // reported against the function's name at the point of use.
    auto num = [&](size_t i) { return toFloat(a[i], name); };
    auto vec = [&](size_t i) { return toVector(a[i], 3, name); };
    auto text = [&](size_t i) {
        if (a[i].kind != PovrayValue::String)
            fail(name, formatString("%s: string expected, found %s", f.c_str(), povrayKindName(a[i])));
        return a[i].text;
    };
    (void)vectorFunction;

    if (f == "atan2")
        return PovrayValue::ofFloat(std::atan2(num(0), num(1)));
    if (f == "pow")
        return PovrayValue::ofFloat(std::pow(num(0), num(1)));
    if (f == "mod")
        return PovrayValue::ofFloat(std::fmod(num(0), num(1)));
    // Truncates toward zero and so agrees with mod, whose result takes the sign of the first
    // argument: for -7 and 2, div gives -3 and mod gives -1, and -3 * 2 - 1 is -7 again.
    if (f == "div")
        return PovrayValue::ofFloat(std::trunc(num(0) / num(1)));
    if (f == "min" || f == "max") {
        double r = num(0);
        for (size_t i = 1; i < a.size(); ++i)
            r = f == "min" ? std::min(r, num(i)) : std::max(r, num(i));
        return PovrayValue::ofFloat(r);
    }
    // With three arguments zero counts as non-negative and picks the last one; with four, zero has
    // its own choice. The chosen value is returned unconverted, so it may be of another kind than
    // float. All choices have been evaluated by now.
    if (f == "select") {
        const double c = num(0);
        if (a.size() == 3)
            return c < 0 ? a[1] : a[2];
        return c < 0 ? a[1] : (c == 0 ? a[2] : a[3]);
    }
    // Fractions are dropped before the operation and the arguments are folded from left to right:
    // bitwise_xor(5, 3, 1) is 5 ^ 3 = 6, then 6 ^ 1 = 7.
    if (f == "bitwise_and" || f == "bitwise_or" || f == "bitwise_xor") {
        long long r = static_cast<long long>(num(0));
        for (size_t i = 1; i < a.size(); ++i) {
            const long long b = static_cast<long long>(num(i));
            r = f == "bitwise_and" ? (r & b) : f == "bitwise_or" ? (r | b) : (r ^ b);
        }
        return PovrayValue::ofFloat(static_cast<double>(r));
    }
    if (f == "vlength") {
        // A vector keeps its own number of components, so <3, 4> gives sqrt(9 + 16) = 5; a plain
        // float is first turned into a three-component vector.
        const std::vector<double> v = toVector(a[0], a[0].kind == PovrayValue::Float ? 3 : a[0].vec.size(), name);
        double s = 0;
        for (double c : v)
            s += c * c;
        return PovrayValue::ofFloat(std::sqrt(s));
    }
    if (f == "vnormalize") {
        std::vector<double> v = vec(0);
        const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // A zero length would make the division below produce NaN components, so the parse stops
        // here instead.
        if (l == 0.0)
            fail(name, "vnormalize of a zero vector");
        for (double& c : v)
            c /= l;
        return PovrayValue::ofVector(v);
    }
    if (f == "vdot") {
        const std::vector<double> p = vec(0), q = vec(1);
        return PovrayValue::ofFloat(p[0] * q[0] + p[1] * q[1] + p[2] * q[2]);
    }
    if (f == "vcross") {
        const std::vector<double> p = vec(0), q = vec(1);
        return PovrayValue::ofVector(
            {p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]});
    }
    if (f == "vrotate") {
        const std::vector<double> p = vec(0), r = vec(1);
        const PovrayTransform t = PovrayTransform::rotation(r[0], r[1], r[2]);
        const double in[3] = {p[0], p[1], p[2]};
        double out[3];
        t.applyPoint(in, out);
        return PovrayValue::ofVector({out[0], out[1], out[2]});
    }
    if (f == "vaxis_rotate")
        return PovrayValue::ofVector(axisRotate(vec(0), vec(1), num(2)));
    if (f == "str")
        return formatNumber(num(0), num(1), num(2));
    if (f == "vstr") { // vstr(components, vector, separator, width, precision)
        // The component count is limited to 1 to 5, and the vector is then converted to exactly
        // that size, which keeps the loop inside it.
        const size_t n = static_cast<size_t>(std::clamp(num(0), 1.0, 5.0));
        const std::vector<double> v = toVector(a[1], n, name);
        const std::string sep = text(2);
        std::string s;
        for (size_t i = 0; i < n; ++i) {
            if (i > 0)
                s += sep;
            // Width and precision are optional: the defaults are no padding and, through the
            // negative precision, six decimals. A count of 3, <1, 2, 3>, ",", 0 and 1 give
            // "1.0,2.0,3.0".
            s += formatNumber(v[i], a.size() > 3 ? num(3) : 0, a.size() > 4 ? num(4) : -1).text;
        }
        return PovrayValue::ofString(s);
    }
    if (f == "concat") {
        std::string s;
        for (size_t i = 0; i < a.size(); ++i)
            s += text(i);
        return PovrayValue::ofString(s);
    }
    if (f == "chr") {
        const double c = num(0);
        // Written as a negated range so that NaN fails too. Zero is refused, so chr cannot put a
        // null character into a string.
        if (!(c >= 1 && c <= 255))
            fail(name, formatString("chr(%g) is not a character code from 1 to 255", c));
        return PovrayValue::ofString(std::string(1, static_cast<char>(static_cast<int>(c))));
    }
    if (f == "strlen")
        return PovrayValue::ofFloat(static_cast<double>(text(0).size()));
    if (f == "substr") {
        const std::string s = text(0);
        const double start = num(1), len = num(2);
        // The start counts from 1 and the end may touch the string's end: substr("abcdef", 2, 3)
        // has 2 - 1 + 3 = 4, within 6, and gives "bcd". The negated comparisons also turn away
        // NaN.
        if (!(start >= 1) || !(len >= 0) || start - 1 + len > static_cast<double>(s.size()))
            fail(name, formatString("substr(\"%s\", %g, %g) is outside the string", s.c_str(), start, len));
        return PovrayValue::ofString(s.substr(static_cast<size_t>(start) - 1, static_cast<size_t>(len)));
    }
    if (f == "strupr" || f == "strlwr") {
        std::string s = text(0);
        // The cast to unsigned char is needed because toupper and tolower are undefined for
        // negative values other than EOF, which bytes above 127 can be where char is signed.
        for (char& c : s)
            c = static_cast<char>(f == "strupr" ? std::toupper(static_cast<unsigned char>(c))
                                                : std::tolower(static_cast<unsigned char>(c)));
        return PovrayValue::ofString(s);
    }
    if (f == "strcmp") {
        // compare only promises a sign, so the result is reduced to -1, 0 or 1.
        const int c = text(0).compare(text(1));
        return PovrayValue::ofFloat(c < 0 ? -1.0 : (c > 0 ? 1.0 : 0.0));
    }
    // Reads the number at the start of the string and ignores what follows: "12.5mm" gives 12.5,
    // and text with no leading number gives 0.
    if (f == "val")
        return PovrayValue::ofFloat(std::strtod(text(0).c_str(), nullptr));
    if (f == "asc") {
        const std::string s = text(0);
        return PovrayValue::ofFloat(s.empty() ? 0.0 : static_cast<unsigned char>(s[0]));
    }
    if (f == "datetime")
        return PovrayValue::ofString("");
    // Looks for the name as given, then in the folder of the first entry of files_, then in each
    // include path, stopping the disk checks at the first match. The error_code overload makes an
    // unreadable path count as not found instead of throwing, and a directory does not count as a
    // file.
    if (f == "file_exists") {
        const std::string n = text(0);
        std::error_code ec;
        bool found = std::filesystem::is_regular_file(n, ec);
        if (!found && !files_.empty())
            found = std::filesystem::is_regular_file(std::filesystem::path(files_.front()->folder) / n, ec);
        for (const std::string& p : options_.includePaths)
            found = found || std::filesystem::is_regular_file(std::filesystem::path(p) / n, ec);
        return PovrayValue::ofFloat(found ? 1.0 : 0.0);
    }
    if (f == "seed") {
        // The value returned is the index of the new stream, so the first seed gives 0 and the
        // second 1; removing or reordering entries would break handles a scene already holds.
        // Going through long long lets a negative seed wrap modulo 2^32: -1 starts at 4294967295.
        randomStreams_.push_back(static_cast<uint32_t>(static_cast<long long>(num(0))));
        return PovrayValue::ofFloat(static_cast<double>(randomStreams_.size() - 1));
    }
    if (f == "rand") {
        const double s = num(0);
        if (!(s >= 0) || s >= static_cast<double>(randomStreams_.size()))
            fail(name, "rand needs a stream made by seed");
        // Must be a reference, so that the advanced state is stored for the next call on the same
        // stream. The 32-bit unsigned arithmetic supplies the modulo: from state 0 the first step
        // gives 12345, returned as about 0.00000287.
        uint32_t& state = randomStreams_[static_cast<size_t>(s)];
        state = state * 1812433253u + 12345u;
        return PovrayValue::ofFloat(static_cast<double>(state) / 4294967295.0);
    }
    if (f == "dimensions") {
        if (a[0].kind != PovrayValue::Array)
            fail(name, "dimensions needs an array");
        return PovrayValue::ofFloat(static_cast<double>(a[0].array->sizes.size()));
    }
    if (f == "dimension_size") {
        if (a[0].kind != PovrayValue::Array)
            fail(name, "dimension_size needs an array");
        const double d = num(1);
        // Dimensions count from 1. One that the array does not have gives 0 and not an error, and
        // NaN is caught here before the cast to an index.
        if (!(d >= 1) || d > static_cast<double>(a[0].array->sizes.size()))
            return PovrayValue::ofFloat(0.0);
        return PovrayValue::ofFloat(a[0].array->sizes[static_cast<size_t>(d) - 1]);
    }
    // Reached by a name that has no branch above, after its single argument has been parsed. No
    // return follows, so fail must not come back.
    fail(name, "unknown function " + f);
}
