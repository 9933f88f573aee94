#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pov/povconsumer.h"
#include "pov/povvalue.h"

class PovContext;

// A position in a scene text plus the white-space consumer. A small value:
// parsers try alternatives on a copy and assign it back only on success.
//
// The text ends at its first NUL byte, and no operation ever steps over it.
// Readers that find nothing return false (and leave the position where the
// white-space skip left it); only the errors documented below are thrown, as
// std::runtime_error.
class PovScanner {
public:
    PovScanner(const char* text, const ISpaceConsumer* consumer)
        : position_(text), consumer_(consumer) {}

    const char* position() const { return position_; }
    void setPosition(const char* position) { position_ = position; }
    bool atEnd() const { return *position_ == '\0'; }
    char current() const { return *position_; }
    // Steps over one character unless at the end of the text.
    void advance()
    {
        if (*position_ != '\0')
            ++position_;
    }

    // Skips white space and comments; true when the position moved.
    bool consume() { return consumer_->consume(position_); }

    // Compares `text` with the characters at the position (no white-space
    // skip); with ignoreCase, A-Z equal a-z. Advances past it on a match.
    bool matchText(const char* text, bool ignoreCase);
    // A whole word, ignoring case: the next character must not be a letter,
    // a digit or "_".
    bool matchKeyword(const char* word);
    // The longest run of "_", digits and ASCII letters (so "2abc" is one).
    bool readIdentifier(std::string& name);
    // [sign] digits [. digits] [e [sign] digits], at least one digit.
    // Throws for a number beyond the single-precision range.
    bool readNumber(double& value);
    // "<" numbers separated by "," ">"; stops early (and still succeeds) at
    // anything else, leaving the position on it.
    bool readVectorLiteral(std::vector<float>& vector);

    // Literal first, then a symbol of the right kind. An undefined name
    // throws "undefined symbol <name> found; expected real|integer|vector";
    // a symbol of another kind (a reserved word, say) fails quietly.
    bool readReal(const PovContext& context, double& value);
    // Hexadecimal after "0x", decimal otherwise (no octal); a real symbol is
    // truncated toward zero. `value` keeps its value when nothing is read.
    bool readInteger(const PovContext& context, int32_t& value);
    bool readVector(const PovContext& context, std::vector<float>& vector);

    // Skips the rest of a brace block whose "{" has been read, through its
    // matching "}". Throws "unexpected end of file" when the text ends first.
    void skipBlock();

private:
    // The fallback of the typed readers: an identifier naming a symbol of
    // kind `kind`; the position moves only when one is found.
    bool readSymbol(const PovContext& context, int32_t kind, const char* expected,
                    PovValue& value);

    const char* position_;
    const ISpaceConsumer* consumer_;
};

// True for the characters of identifiers: "_", digits, ASCII letters.
bool isIdentifierChar(char c);
