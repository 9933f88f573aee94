// Lexical reading in place: each reader skips white space and comments, then
// looks for its own token at the current position, and moves only past what
// it accepted. Typed readers try the literal first and fall back to a symbol.
#include "pov/povscanner.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "pov/povcontext.h"
#include "util/formatstring.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    return (c >= 'a' && c <= 'f') ? c - 'a' + 10 : c - 'A' + 10;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The literal as it stands in the text, shortened for a message.
std::string quoteLiteral(const char* p, std::size_t length)
{
    constexpr std::size_t shown = 40;
    if (length <= shown)
        return std::string(p, length);
    return std::string(p, shown) + "...";
}

[[noreturn]] void throwOutOfRange(const std::string& literal)
{
    throw std::runtime_error(formatString("number '%s' is out of range", literal.c_str()));
}

// Length of the longest prefix of the form
// [sign] digits [. digits] [(e|E) [sign] digits] with at least one mantissa
// digit; 0 when there is none.
std::size_t numberLength(const char* p)
{
    const char* q = p;
    if (*q == '+' || *q == '-')
        ++q;
    // Digits on both sides of the point count together, so "5." and ".5" are numbers while "." and
    // "-" are not.
    std::size_t digits = 0;
    while (isDigit(*q)) {
        ++q;
        ++digits;
    }
    if (*q == '.') {
        ++q;
        while (isDigit(*q)) {
            ++q;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    if (*q == 'e' || *q == 'E') {
        // The exponent is taken only when it has a digit: "2e" and "2e+" both give length 1, and
        // the "e" stays in the text.
        const char* r = q + 1;
        if (*r == '+' || *r == '-')
            ++r;
        if (isDigit(*r)) {
            while (isDigit(*r))
                ++r;
            q = r;
        }
    }
    return static_cast<std::size_t>(q - p);
}

// Decimal exponent of the first significant digit of a literal found by
// numberLength (saturated; very negative for a zero mantissa). Tells an
// overflow from an underflow when the conversion reports either.
long long leadingExponent(const char* p, std::size_t length)
{
    const char* end = p + length;
    const char* q = (*p == '+' || *p == '-') ? p + 1 : p;
    long long integerDigits = 0;
    while (q + integerDigits < end && isDigit(q[integerDigits]))
        ++integerDigits;
    long long leading = std::numeric_limits<int>::min();
    // "0.001e5" has one integer digit, so place starts at 0 and has fallen to -3 at the 1; with
    // the exponent 5 the result is 2.
    long long place = integerDigits - 1; // exponent of the digit at d
    const char* d = q;
    for (; d < end && *d != 'e' && *d != 'E'; ++d) {
        if (*d == '.')
            continue;
        if (*d != '0' && leading == std::numeric_limits<int>::min())
            leading = place;
        --place;
    }
    long long exponent = 0;
    if (d < end) { // at the 'e'
        ++d;
        const bool negative = *d == '-';
        if (*d == '+' || *d == '-')
            ++d;
        // The cap keeps a very long exponent from overflowing, and it is smaller in size than the
        // starting value of leading, so a zero mantissa still gives a negative sum.
        for (; d < end; ++d)
            exponent = std::min(exponent * 10 + (*d - '0'), 1000000000LL);
        if (negative)
            exponent = -exponent;
    }
    return leading + exponent;
}

// Converts a literal found by numberLength. Values beyond the single-precision
// range are refused: all geometry is stored in single precision, and an
// infinite size or position would only come out as a broken mesh.
double convertNumber(const char* p, std::size_t length)
{
    const char* first = p;
    const char* last = p + length;
    bool negative = false;
    // std::from_chars accepts no leading plus sign, so the sign is removed here and applied on
    // return.
    if (*first == '+' || *first == '-')
        negative = *first++ == '-';
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // from_chars reports one error for both directions: "1e400" has leading exponent 400 and
        // throws, "1e-400" has -400 and becomes 0.
        if (leadingExponent(p, length) > 0)
            throwOutOfRange(quoteLiteral(p, length));
        value = 0.0; // underflow
    } else if (ec != std::errc() || ptr != last) {
        throwOutOfRange(quoteLiteral(p, length)); // not expected for a checked literal
    }
    // A value such as 1e39 fits a double but not a float. The negated comparison also refuses NaN.
    if (!(std::fabs(value) <= static_cast<double>(FLT_MAX)))
        throwOutOfRange(quoteLiteral(p, length));
    return negative ? -value : value;
}

} // namespace

bool isIdentifierChar(char c)
{
    return c == '_' || isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Compares in place and commits position_ only after the whole text has matched, so a failed match
// does not move. White space is not skipped here; callers that allow it must call consume first.
bool PovScanner::matchText(const char* text, bool ignoreCase)
{
    const char* p = position_;
    for (const char* t = text; *t != '\0'; ++t, ++p) {
        if (*p == '\0')
            return false;
        if (ignoreCase ? lower(*p) != lower(*t) : *p != *t)
            return false;
    }
    position_ = p;
    return true;
}

bool PovScanner::matchKeyword(const char* word)
{
    consume();
    PovScanner trial = *this;
    // The character after the word must not continue an identifier, so "box" does not match in
    // "boxes". White space skipped above stays skipped even when the word does not match.
    if (!trial.matchText(word, true) || isIdentifierChar(trial.current()))
        return false;
    *this = trial;
    return true;
}

bool PovScanner::readIdentifier(std::string& name)
{
    consume();
    const char* p = position_;
    // A name may begin with a digit here, so a reader that also takes numbers has to try the
    // literal before the symbol.
    while (isIdentifierChar(*p))
        ++p;
    if (p == position_)
        return false;
    name.assign(position_, p);
    position_ = p;
    return true;
}

bool PovScanner::readNumber(double& value)
{
    consume();
    const std::size_t length = numberLength(position_);
    if (length == 0)
        return false;
    value = convertNumber(position_, length);
    position_ += length;
    return true;
}

bool PovScanner::readVectorLiteral(std::vector<float>& vector)
{
    consume();
    if (!matchText("<", true))
        return false;
    vector.clear();
    consume();
    bool first = true;
    while (!matchText(">", false)) {
        if (!first) {
            consume();
            if (!matchText(",", false))
                break;
        }
        consume();
        const std::size_t length = numberLength(position_);
        if (length == 0)
            break;
        // convertNumber has already limited the value to the float range, so the narrowing cast
        // cannot overflow.
        vector.push_back(static_cast<float>(convertNumber(position_, length)));
        position_ += length;
        consume();
        first = false;
    }
    return true;
}

// Moves only when the name holds a value of the wanted kind. An undefined name throws, but a known
// name of another kind gives false, so an optional number can be followed by a reserved word such
// as "rotate".
bool PovScanner::readSymbol(const PovContext& context, int32_t kind, const char* expected,
                            PovValue& value)
{
    PovScanner trial = *this;
    std::string name;
    if (!trial.readIdentifier(name))
        return false;
    value = context.lookup(name);
    if (value.kind == VALUE_UNDEFINED)
        throw std::runtime_error(formatString("undefined symbol <%s> found; expected %s",
                                              name.c_str(), expected));
    if (value.kind != kind)
        return false;
    *this = trial;
    return true;
}

bool PovScanner::readReal(const PovContext& context, double& value)
{
    if (readNumber(value))
        return true;
    PovValue symbol;
    if (!readSymbol(context, VALUE_REAL, "real", symbol))
        return false;
    value = symbol.real;
    return true;
}

bool PovScanner::readInteger(const PovContext& context, int32_t& value)
{
    consume();
    const char* p = position_;
    long long result = 0;
    bool negative = false;
    const char* digits = p;
    const char* end = p;
    // The prefix counts only with a hexadecimal digit after it: "0x1F" gives 1 * 16 + 15 = 31,
    // while "0xg" reads as the decimal 0 and leaves "xg".
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && isHexDigit(p[2])) {
        digits = p + 2;
        end = digits;
        for (; isHexDigit(*end); ++end) {
            // Adding stops once the total is above the int32_t maximum, so even a very long
            // literal cannot overflow long long; the loop still runs on so that end passes the
            // last digit.
            if (result <= std::numeric_limits<int32_t>::max())
                result = result * 16 + hexValue(*end);
        }
    } else {
        if (*p == '+' || *p == '-')
            negative = *p == '-';
        digits = (*p == '+' || *p == '-') ? p + 1 : p;
        end = digits;
        for (; isDigit(*end); ++end) {
            if (result <= std::numeric_limits<int32_t>::max())
                result = result * 10 + (*end - '0');
        }
    }
    if (end != digits) {
        if (negative)
            result = -result;
        if (result > std::numeric_limits<int32_t>::max() ||
            result < std::numeric_limits<int32_t>::min())
            throwOutOfRange(quoteLiteral(p, static_cast<std::size_t>(end - p)));
        value = static_cast<int32_t>(result);
        position_ = end;
        return true;
    }
    PovValue symbol;
    if (!readSymbol(context, VALUE_REAL, "integer", symbol))
        return false;
    const double truncated = std::trunc(symbol.real);
    // The range is tested before the cast because converting a double that does not fit int32_t is
    // undefined; the negated form also refuses NaN. A symbol holding 2.9 gives 2, and -2.9 gives
    // -2.
    if (!(truncated >= std::numeric_limits<int32_t>::min() &&
          truncated <= std::numeric_limits<int32_t>::max()))
        throwOutOfRange(formatString("%g", symbol.real));
    value = static_cast<int32_t>(truncated);
    return true;
}

bool PovScanner::readVector(const PovContext& context, std::vector<float>& vector)
{
    if (readVectorLiteral(vector))
        return true;
    PovValue symbol;
    if (!readSymbol(context, VALUE_VECTOR, "vector", symbol))
        return false;
    vector = std::move(symbol.vector);
    return true;
}

// Call this after the block's opening brace has been read: depth starts at 1 for that brace, and
// the scanner ends just past the brace that closes it. For "{ a { b } c }" depth goes 1, 2, 1, 0.
void PovScanner::skipBlock()
{
    static const char* const endOfFile = "unexpected end of file";
    if (atEnd())
        throw std::runtime_error(endOfFile);
    long long depth = 1;
    consume();
    if (current() == '{') {
        ++depth;
        advance();
        if (atEnd())
            throw std::runtime_error(endOfFile);
    }
    while (depth > 0) {
        while (current() != '{' && current() != '}' && !atEnd()) {
            // consume skips whole comments, so braces inside them are not counted. advance runs
            // only when consume skipped nothing, because after a skip the scanner may already
            // stand on a brace that the loop condition must see.
            if (!consume())
                advance();
        }
        if (atEnd())
            throw std::runtime_error(endOfFile);
        depth += current() == '{' ? 1 : -1;
        advance();
        // The text may end right after the final brace; only an end inside a block that is still
        // open is an error.
        if (depth > 0 && atEnd())
            throw std::runtime_error(endOfFile);
    }
}
