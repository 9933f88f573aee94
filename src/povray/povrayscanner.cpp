// The scanner walks the text once, keeping line and column (a tab counts as
// one column), and turns it into tokens. Numbers are read with strtod's
// grammar restricted to decimal digits, a point and an exponent, so that
// "1.x" is never mistaken for part of a number.
#include "povray/povrayscanner.h"

#include <cctype>
#include <cstdlib>

#include "povray/povrayerror.h"
#include "util/formatstring.h"

namespace {

// The cursor i_ and its line_ and col_ move together through advance(), so each token can be
// stamped with the place where it starts. An object serves for one run, since nothing rewinds the
// cursor.
class Scanner {
public:
    Scanner(const std::string& text, int file, const std::string& name) : s_(text), file_(file), name_(name) {}

    // Picks the token kind from the first character, after the position has been stamped past
    // spaces and comments. The list ends with a token that has a position but no kind or text set
    // here, so even an empty text yields one token.
    std::vector<PovrayToken> run()
    {
        std::vector<PovrayToken> out;
        for (;;) {
            skipSpaceAndComments();
            PovrayToken t;
            t.file = file_;
            t.line = line_;
            t.column = col_;
            if (i_ >= s_.size()) {
                out.push_back(t);
                return out;
            }
            const char c = s_[i_];
            // A point starts a number only when a digit follows: ".5" is one number, while a point
            // before a letter goes to symbol().
            if (std::isdigit(static_cast<unsigned char>(c)) ||
                (c == '.' && i_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_ + 1])))) {
                number(t);
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
                t.kind = PovrayToken::Word;
                t.text = word();
            } else if (c == '"') {
                string(t);
            } else if (c == '#') {
                // Spaces and comments may stand between '#' and its word, so "# declare" gives the
                // same token as "#declare", placed at the '#'.
                advance();
                skipSpaceAndComments();
                if (i_ >= s_.size() || !(std::isalpha(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_'))
                    continue; // a stray '#', which POV-Ray passes over too
                t.kind = PovrayToken::Directive;
                t.text = word();
            } else {
                symbol(t);
            }
            out.push_back(std::move(t));
        }
    }

private:
    [[noreturn]] void fail(const PovrayToken& at, const std::string& message) const
    {
        throw PovrayError(formatString("%s:%d:%d: %s", name_.c_str(), at.line, at.column, message.c_str()));
    }

    // Needs i_ to be inside the text. A line break must pass through here, or the positions of all
    // later tokens and messages would be off.
    void advance()
    {
        if (s_[i_] == '\n') {
            ++line_;
            col_ = 1;
        } else {
            ++col_;
        }
        ++i_;
    }

    // Near the end of the text, compare() sees a shorter remainder and reports no match, so
    // callers need no length check.
    bool at(const char* p) const { return s_.compare(i_, std::char_traits<char>::length(p), p) == 0; }

    void skipSpaceAndComments()
    {
        while (i_ < s_.size()) {
            const unsigned char c = static_cast<unsigned char>(s_[i_]);
            if (std::isspace(c) || c == 0x1a) { // ^Z ends old DOS files
                advance();
            } else if (at("//")) {
                while (i_ < s_.size() && s_[i_] != '\n')
                    advance();
            } else if (at("/*")) {
                // Keeps the place of the opening mark, so that an unclosed comment is reported
                // there and not at the end of the text.
                PovrayToken start;
                start.line = line_;
                start.column = col_;
                int depth = 0;
                do {
                    if (i_ >= s_.size())
                        fail(start, "comment is not closed");
                    if (at("/*")) {
                        ++depth;
                        advance();
                        advance();
                    } else if (at("*/")) {
                        --depth;
                        advance();
                        advance();
                    } else {
                        advance();
                    }
                } while (depth > 0);
            } else {
                return;
            }
        }
    }

    std::string word()
    {
        const size_t start = i_;
        while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_'))
            advance();
        return s_.substr(start, i_ - start);
    }

    // A sign is never part of the number: "-3" becomes a symbol and the number 3. "1.5e3" is taken
    // whole and gives 1500.
    void number(PovrayToken& t)
    {
        const size_t start = i_;
        auto digits = [&] {
            while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_])))
                advance();
        };
        digits();
        if (i_ < s_.size() && s_[i_] == '.') {
            advance();
            digits();
        }
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            // Looks ahead without moving the cursor, because an 'e' with no digits after it
            // belongs to the next word: "2em" gives the number 2 and the word "em".
            size_t j = i_ + 1;
            if (j < s_.size() && (s_[j] == '+' || s_[j] == '-'))
                ++j;
            if (j < s_.size() && std::isdigit(static_cast<unsigned char>(s_[j]))) {
                while (i_ < j)
                    advance();
                digits();
            }
        }
        t.kind = PovrayToken::Number;
        t.text = s_.substr(start, i_ - start);
        t.number = std::strtod(t.text.c_str(), nullptr);
    }

    // The token was stamped at the opening quote, so an unclosed string is reported where it
    // began. The text is stored without quotes and with escapes resolved.
    void string(PovrayToken& t)
    {
        advance();
        t.kind = PovrayToken::String;
        for (;;) {
            if (i_ >= s_.size()) // a string may run over several lines
                fail(t, "string is not closed");
            const char c = s_[i_];
            advance();
            if (c == '"')
                return;
            // A backslash that ends the text is stored like any other character; the next round
            // then fails as unclosed.
            if (c != '\\' || i_ >= s_.size()) {
                t.text += c;
                continue;
            }
            const char e = s_[i_];
            advance();
            switch (e) {
            case 'n': t.text += '\n'; break;
            case 't': t.text += '\t'; break;
            case 'r': t.text += '\r'; break;
            case 'a': t.text += '\a'; break;
            case 'b': t.text += '\b'; break;
            case 'f': t.text += '\f'; break;
            case 'v': t.text += '\v'; break;
            case '\\': t.text += '\\'; break;
            case '"': t.text += '"'; break;
            case '\'': t.text += '\''; break;
            default: t.text += '\\'; t.text += e; break; // kept as written, as in file names
            }
        }
    }

    void symbol(PovrayToken& t)
    {
        t.kind = PovrayToken::Symbol;
        const char c = s_[i_];
        // The zero stands in at the end of the text, where there is no next character to read.
        const char n = i_ + 1 < s_.size() ? s_[i_ + 1] : '\0';
        // Two-character comparisons are tried first, otherwise "<=" would come out as '<' and '='.
        if ((c == '<' || c == '>' || c == '!') && n == '=') {
            t.text = std::string{c, n};
            advance();
            advance();
            return;
        }
        static const std::string single = "{}()[]<>=,;.+-*/?:!&|";
        if (single.find(c) == std::string::npos) {
            const unsigned char u = static_cast<unsigned char>(c);
            fail(t, std::isprint(u) ? formatString("unexpected character '%c'", u)
                                    : formatString("unexpected byte 0x%02x", u));
        }
        t.text = std::string(1, c);
        advance();
    }

    const std::string& s_;
    const int file_;
    const std::string& name_;
    size_t i_ = 0;
    int line_ = 1;
    int col_ = 1;
};

} // namespace

std::vector<PovrayToken> scanPovrayText(const std::string& text, int fileIndex, const std::string& fileName)
{
    return Scanner(text, fileIndex, fileName).run();
}
