// The directives. Conditionals and loops keep a control record per open
// block; a false branch or a finished loop is passed over at the token level
// (counting the blocks nested in it) without being read.
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "povray/povrayerror.h"
#include "povray/povrayparser.h"
#include "util/formatstring.h"
#include "util/memoryguard.h"

namespace {

// Names the directives that need an #end of their own. Both skipping methods raise their depth on
// these, so a new block directive missing here would make them stop at the wrong #end.
bool opensBlock(const std::string& d)
{
    return d == "if" || d == "ifdef" || d == "ifndef" || d == "while" || d == "for" || d == "switch" ||
           d == "macro";
}

} // namespace

// Wraps directiveBody, which does the work, with the nesting count and the saved expression mode.
void PovrayParser::directive(const PovrayToken& d)
{
    // A directive inside a parenthesised expression reads its own values at
    // the top level.
    // A directive's own values may hold directives in turn.
    enterNesting(d);
    // With logic_ off, a condition needs its own parentheses to compare: #if (A < B) turns the
    // mode on again in parsePrimary. The old mode comes back for the expression the directive
    // interrupted.
    const bool logic = logic_;
    logic_ = false;
    directiveBody(d);
    logic_ = logic;
    leaveNesting();
}

// Chooses the handler by the directive's word. Handlers read their operands from the current
// frame, then either let reading go on from there, move the frame's position, or push a new frame.
void PovrayParser::directiveBody(const PovrayToken& d)
{
    const std::string& n = d.text;
    if (n == "version") {
        // The version identifier reads this member, so "#version version;" gets the old value and
        // stores it again.
        version_ = parseFloat();
        acceptSymbol(";");
    } else if (n == "declare" || n == "local") {
        declaration(d, n == "local");
    } else if (n == "undef") {
        symbols_.undef(expectIdentifier());
    } else if (n == "include") {
        include(d);
    } else if (n == "if") {
        ifDirective(parseFloat() != 0.0);
    } else if (n == "ifdef" || n == "ifndef") {
        if (!rawNext().isSymbol("("))
            fail(d, "'(' expected after #" + n);
        const std::string name = expectIdentifier();
        bool defined = symbols_.find(name) != nullptr;
        // arrayElement returns the slot, which holds null until the element is assigned. An index
        // out of range is an error here, not an undefined element.
        if (rawPeek().isSymbol("[")) { // an array element: defined when assigned
            const std::shared_ptr<PovrayValue> a = symbols_.find(name);
            if (!a || a->kind != PovrayValue::Array)
                fail(d, "'" + name + "' is not an array");
            defined = *arrayElement(*a->array, d) != nullptr;
        }
        if (!rawNext().isSymbol(")"))
            fail(d, "')' expected in #" + n);
        ifDirective(n == "ifdef" ? defined : !defined);
    } else if (n == "else" || n == "elseif") {
        // A block has to be continued and closed in the frame that opened it, so a macro body or
        // include file cannot end a block of its caller.
        if (controls_.empty() || controls_.back().frame != frames_.size() - 1)
            fail(d, "#" + n + " without #if");
        if (controls_.back().kind == Control::Switch && n == "else")
            return; // falls through from the clause before
        if (controls_.back().kind != Control::If)
            fail(d, "#" + n + " without #if");
        // Arriving here by normal reading means the branch before was the one taken. The record
        // goes first because skipToEnd also reads past the #end that would have removed it, and
        // later #elseif conditions are passed over unevaluated.
        controls_.pop_back();
        skipToEnd(1, d);
    } else if (n == "end") {
        endDirective(d);
    } else if (n == "while") {
        whileDirective(d);
    } else if (n == "for") {
        forDirective(d);
    } else if (n == "switch") {
        switchDirective(d);
    } else if (n == "case" || n == "range") {
        if (controls_.empty() || controls_.back().kind != Control::Switch ||
            controls_.back().frame != frames_.size() - 1)
            fail(d, "#" + n + " without #switch");
        // The 0.0 is a filler and the result is dropped; the call serves to move past the
        // parenthesised values.
        switchClauseMatches(d, 0.0); // falls through: the condition is read, not used
    } else if (n == "break") {
        breakDirective(d);
    } else if (n == "macro") {
        macroDirective(d);
    } else if (n == "debug" || n == "warning" || n == "error" || n == "render" || n == "statistics") {
        messageDirective(d);
    } else if (n == "default") {
        skipBlock();
    } else if (n == "fopen" || n == "fclose" || n == "read" || n == "write") {
        fileDirective(n);
    } else {
        fail(d, "unknown directive #" + n);
    }
}

// Handles the four file directives with three tables: writeFiles_ maps an open identifier to its
// file name and text, written_ maps a file name to closed text, and readFiles_ maps an identifier
// to its reader.
void PovrayParser::fileDirective(const std::string& n)
{
    // Files are written to memory only, so that the scene can read back what
    // it wrote; nothing is written to disk.
    if (n == "fclose") {
        const std::string id = expectIdentifier();
        const auto open = writeFiles_.find(id);
        if (open != writeFiles_.end()) {
            // The text is filed under the file's name, not its identifier, so a later #fopen of
            // that name can read it under another identifier.
            written_[open->second.first] = open->second.second;
            writeFiles_.erase(open);
        }
        readFiles_.erase(id);
        return;
    }
    if (n == "fopen") {
        const std::string id = expectIdentifier();
        const PovrayToken nameAt = peek();
        const std::string name = parseString();
        const PovrayToken mode = next();
        // The identifier may be open already in either direction. Clearing both tables keeps it
        // from being a reader and a writer at once.
        readFiles_.erase(id);
        writeFiles_.erase(id);
        if (mode.isWord("read")) {
            std::string text;
            const auto done = written_.find(name);
            // Text the scene has written and closed takes precedence over a file of the same name
            // on disk.
            if (done != written_.end()) {
                text = done->second;
            } else {
                const std::string path = searchFile(name, false);
                std::ifstream in(path, std::ios::binary);
                if (path.empty() || !in)
                    fail(nameAt, formatString("cannot open '%s' for reading", name.c_str()));
                std::ostringstream content;
                content << in.rdbuf();
                text = content.str();
            }
            readFiles_.insert_or_assign(id, PovrayDataFile(std::move(text)));
        } else {
            const auto done = written_.find(name);
            // Append starts from the text closed earlier under that name, or from nothing if there
            // is none; a file on disk is not consulted. Other modes start empty.
            writeFiles_[id] = {name, mode.isWord("append") && done != written_.end() ? done->second : std::string()};
        }
        // The placeholder makes the identifier count as defined until #read reaches the end of the
        // file and removes it.
        symbols_.declare(id, std::make_shared<PovrayValue>(PovrayValue::opaque("file")));
        return;
    }
    if (n == "write") {
        expectSymbol("(");
        const PovrayToken fileAt = peek();
        const std::string id = expectIdentifier();
        const auto open = writeFiles_.find(id);
        if (open == writeFiles_.end())
            fail(fileAt, formatString("'%s' is not a file opened for writing", id.c_str()));
        std::string& text = open->second.second;
        while (!acceptSymbol(")")) {
            acceptSymbol(",");
            const PovrayValue v = parseValue();
            // Strings go out without quotes and nothing is put between values: #write (F, 1, 2)
            // appends "12". A scene that wants to read values back writes the commas and quotes
            // itself.
            if (v.kind == PovrayValue::String) {
                text += v.text;
            } else if (v.kind == PovrayValue::Float) {
                // Seventeen significant digits are enough for a double to come back unchanged, at
                // the price of 0.1 being written as 0.10000000000000001.
                text += formatString("%.17g", v.number);
            } else if (v.isNumeric()) {
                text += "<";
                for (size_t i = 0; i < v.vec.size(); ++i)
                    text += formatString(i ? ",%.17g" : "%.17g", v.vec[i]);
                text += ">";
            }
        }
        return;
    }
    // #read (FILE, IDENT, ...): once the last value is read the file's
    // identifier goes undefined, so that a loop on defined(FILE) ends.
    expectSymbol("(");
    const PovrayToken fileAt = peek();
    const std::string id = expectIdentifier();
    const auto file = readFiles_.find(id);
    if (file == readFiles_.end())
        fail(fileAt, formatString("'%s' is not a file opened for reading", id.c_str()));
    // Set when the file runs out in the middle of the list. The remaining names are still read, to
    // get past the ')', but they are not declared and keep the values they had.
    bool ended = false;
    while (!acceptSymbol(")")) {
        acceptSymbol(",");
        const PovrayToken varAt = peek();
        const std::string var = expectIdentifier();
        if (ended)
            continue;
        std::optional<PovrayValue> value;
        try {
            // The reader knows no scene position, so its error is reported again at the variable
            // being filled.
            value = file->second.next();
        } catch (const std::runtime_error& e) {
            fail(varAt, e.what());
        }
        if (!value) {
            ended = true;
            continue;
        }
        symbols_.declare(var, std::make_shared<PovrayValue>(std::move(*value)));
    }
    // atEnd also passes over trailing commas, space and comments, so with the text "1,2," a #read
    // of two values undefines the file at once instead of one round later.
    if (ended || file->second.atEnd()) {
        readFiles_.erase(file);
        symbols_.undef(id);
    }
}

// Handles #declare and #local, for a plain name or for one array element. The value is read
// completely before anything is stored, so "#declare N = N + 1" sees the old N.
void PovrayParser::declaration(const PovrayToken& d, bool local)
{
    PovrayToken name = rawNext();
    if (name.isWord("deprecated")) { // a note for users of the identifier, not read further
        name = rawNext();
        if (name.isWord("once"))
            name = rawNext();
        if (name.kind == PovrayToken::String)
            name = rawNext();
    }
    if (name.kind != PovrayToken::Word)
        fail(name, "identifier expected after #" + d.text);
    if (rawPeek().isSymbol("[")) {
        const std::shared_ptr<PovrayValue> a = symbols_.find(name.text);
        if (!a || a->kind != PovrayValue::Array)
            fail(name, "'" + name.text + "' is not an array");
        // The slot is remembered as an index, not a pointer, because reading the value may run
        // directives that replace the array.
        size_t index = 0;
        {
            // The inner braces matter: held must be gone before the use count is tested below, or
            // an array with a single owner would look shared and be copied on each element
            // assignment.
            const std::shared_ptr<PovrayArray> held = a->array; // alive while its index is read
            index = static_cast<size_t>(arrayElement(*held, name) - held->items.data());
        }
        expectSymbol("=");
        auto value = std::make_shared<PovrayValue>(parseValue());
        if (a->kind != PovrayValue::Array || index >= a->array->items.size())
            fail(name, "'" + name.text + "' changed while its element was declared");
        // Copies of an array share its elements until one of them changes one.
        if (a->array.use_count() > 1)
            a->array = std::make_shared<PovrayArray>(*a->array);
        a->array->items[index] = std::move(value);
    } else {
        expectSymbol("=");
        // Noted before the value is read, so that #local lands in the scope the directive stands
        // in even if reading the value alters the depth.
        const size_t scope = symbols_.depth();
        auto value = std::make_shared<PovrayValue>(parseValue());
        if (local)
            symbols_.localAt(scope, name.text, std::move(value));
        else
            symbols_.declare(name.text, std::move(value));
    }
    // peek(false) leaves a directive that follows unexecuted while this declaration is finishing;
    // the semicolon is optional.
    if (peek(false).isSymbol(";"))
        rawNext();
}

// Pushes a frame over the file's tokens and returns; the file is read afterwards, when tokens are
// next taken from the top frame. The name must be read before the push, while the including frame
// is still on top.
void PovrayParser::include(const PovrayToken& d)
{
    const std::string name = parseString();
    const std::string path = findInclude(name, d);
    // Includes and macros share one depth counter, so a file that includes itself ends in this
    // error.
    if (macroDepth_ >= options_.maxMacroDepth)
        fail(d, formatString("macros and include files nested deeper than %d levels", options_.maxMacroDepth));
    const int file = loadFile(path, &d);
    ++macroDepth_;
    symbols_.push();
    Frame f;
    f.file = file;
    // The stop position is exclusive, which leaves out the file's last token.
    f.stop = files_[static_cast<size_t>(file)]->tokens.size() - 1;
    f.controlBase = controls_.size();
    f.ownsScope = true;
    frames_.push_back(f);
}

// Records the current frame with the block, which is what later lets #else, #end and #break refuse
// a block opened elsewhere.
void PovrayParser::openControl(Control::Kind kind)
{
    Control c;
    c.kind = kind;
    c.frame = frames_.size() - 1;
    controls_.push_back(c);
}

// Expects the condition to be read already. When it is true a record is opened and reading simply
// goes on; otherwise the branches are searched for one to take.
void PovrayParser::ifDirective(bool condition)
{
    if (condition) {
        openControl(Control::If);
        return;
    }
    const auto& tokens = files_[static_cast<size_t>(frames_.back().file)]->tokens;
    // The token just before the position stands in for the #if when an unclosed block is reported;
    // the test guards the start of the frame.
    const PovrayToken start = tokens[frames_.back().pos > 0 ? frames_.back().pos - 1 : 0];
    // The && keeps parseFloat from running for other clauses, so an #elseif condition is evaluated
    // only once the search gets to it.
    skipToClause(start, "if", Control::If, [&](const PovrayToken& t) {
        return t.text == "else" || (t.text == "elseif" && parseFloat() != 0.0);
    });
}

// Passes tokens until `takes` accepts a clause of this block, then opens a record so that reading
// resumes right after the clause. `takes` may read the clause's operands, which moves the position
// too.
void PovrayParser::skipToClause(const PovrayToken& opened, const char* name, Control::Kind kind,
                                const std::function<bool(const PovrayToken&)>& takes)
{
    const auto& tokens = files_[static_cast<size_t>(frames_.back().file)]->tokens;
    int depth = 0;
    for (;;) {
        // Refetched each time: a macro called in a clause's condition pushes frames.
        Frame& f = frames_.back();
        if (f.pos >= f.stop || tokens[f.pos].kind == PovrayToken::End)
            fail(opened, formatString("#%s is not closed by #end", name));
        const PovrayToken t = tokens[f.pos++];
        if (t.kind != PovrayToken::Directive)
            continue;
        if (opensBlock(t.text)) {
            // In "#if (0) #if (1) #else #end #else" the inner #if makes the depth 1, its #else is
            // ignored, its #end brings the depth back to 0, and the last #else is the one offered.
            ++depth;
        } else if (t.text == "end") {
            // No clause was taken and the block is over, so no record is opened for it.
            if (depth == 0)
                return;
            --depth;
        } else if (depth == 0 && takes(t)) {
            openControl(kind);
            return;
        }
    }
}

// Moves just past the `levels`-th #end that belongs to a block already open, ignoring the blocks
// opened on the way.
void PovrayParser::skipToEnd(int levels, const PovrayToken& at)
{
    // Nothing is evaluated in this loop, so no frame is pushed and the reference stays valid,
    // unlike in skipToClause.
    Frame& f = frames_.back();
    const auto& tokens = files_[static_cast<size_t>(f.file)]->tokens;
    int depth = 0;
    for (;;) {
        if (f.pos >= f.stop || tokens[f.pos].kind == PovrayToken::End)
            fail(at, "#" + at.text + " is not followed by its #end");
        const PovrayToken& t = tokens[f.pos++];
        if (t.kind != PovrayToken::Directive)
            continue;
        if (opensBlock(t.text)) {
            ++depth;
        } else if (t.text == "end") {
            // The && lowers levels only at depth 0. With levels 2, the first such #end makes it 1
            // and scanning goes on; the second makes it 0 and returns.
            if (depth == 0 && --levels == 0)
                return;
            if (depth > 0)
                --depth;
        }
    }
}

void PovrayParser::countIteration(Control& c, const PovrayToken& at)
{
    // Each loop and all of them together: nested loops could otherwise
    // multiply their bounds.
    MemoryGuard::check();
    // The loop's own count serves to pick the message: when it equals the total, no other loop has
    // run, so this one alone passed the bound.
    ++c.iterations;
    if (++loopRounds_ > options_.maxLoopIterations)
        fail(at, formatString(c.iterations == loopRounds_
                                  ? "the loop ran more than %lld times (raise the bound with --max-iterations)"
                                  : "the scene's loops ran more than %lld times in all (raise the bound with "
                                    "--max-iterations)",
                              options_.maxLoopIterations));
}

// Decides whether a loop goes round again. Leaving a loop means dropping its record with the
// position after #end; repeating means setting the position back to loopPos and keeping the
// record.
void PovrayParser::endDirective(const PovrayToken& d)
{
    if (controls_.empty() || controls_.back().frame != frames_.size() - 1)
        fail(d, "#end without an open #if, #while, #for or #switch");
    Control& c = controls_.back();
    Frame& f = frames_.back();
    if (c.kind == Control::While) {
        countIteration(c, d);
        // A #while keeps the start of its condition in loopPos, so repeating means reading the
        // condition again. This is where to return when it turns out zero.
        const size_t endPos = f.pos;
        f.pos = c.loopPos;
        if (parseFloat() == 0.0) {
            // The frame is fetched anew because reading the condition may push frames and leave f
            // dangling.
            frames_.back().pos = endPos;
            controls_.pop_back();
        }
    } else if (c.kind == Control::For) {
        countIteration(c, d);
        const std::shared_ptr<PovrayValue> v = symbols_.find(c.variable);
        if (!v || v->kind != PovrayValue::Float)
            fail(d, "the #for variable '" + c.variable + "' is no longer a float");
        // The step is added to the variable's present value, so a body that changes the variable
        // changes the course of the loop.
        const double value = v->number + c.step;
        v->number = value;
        if (c.step > 0 ? value <= c.end : value >= c.end)
            f.pos = c.loopPos;
        else
            controls_.pop_back();
    } else {
        // An #if or #switch runs once; its record is simply dropped.
        controls_.pop_back();
    }
}

void PovrayParser::whileDirective(const PovrayToken& d)
{
    Control c;
    c.kind = Control::While;
    c.frame = frames_.size() - 1;
    // Taken before the condition is read, since endDirective reads it again from here. A condition
    // that is zero at first leaves no record and counts no round.
    c.loopPos = frames_.back().pos;
    if (parseFloat() != 0.0)
        controls_.push_back(c);
    else
        skipToEnd(1, d);
}

void PovrayParser::forDirective(const PovrayToken& d)
{
    expectSymbol("(");
    Control c;
    c.kind = Control::For;
    c.frame = frames_.size() - 1;
    c.variable = expectIdentifier();
    expectSymbol(",");
    const double start = parseFloat();
    expectSymbol(",");
    c.end = parseFloat();
    if (acceptSymbol(","))
        c.step = parseFloat();
    // rawPeek comes first so that a directive in front of the ')' is reported instead of being
    // carried out by peek.
    if (rawPeek().kind == PovrayToken::Directive || !peek().isSymbol(")"))
        fail(d, "')' expected in #for");
    rawNext();
    // A zero step would leave the variable where it is, and the end could not be reached.
    if (c.step == 0.0 || !std::isfinite(c.step))
        fail(d, "the #for step must be a non-zero number");
    // Declared after the bounds are read, so they may still use an outer variable of the same
    // name.
    symbols_.local(c.variable, std::make_shared<PovrayValue>(PovrayValue::ofFloat(start)));
    c.loopPos = frames_.back().pos;
    // The same test as in endDirective, made before the first round: 5 to 1 with step 1 runs no
    // round, while step -1 runs five.
    if (c.step > 0 ? start <= c.end : start >= c.end)
        controls_.push_back(c);
    else
        skipToEnd(1, d);
}

// Reads the clause's parentheses and tests the value. A range includes both ends, while a case
// needs exact equality of doubles: 0.1 + 0.2 does not match #case (0.3).
bool PovrayParser::switchClauseMatches(const PovrayToken& clause, double value)
{
    expectSymbol("(");
    const double a = parseFloat();
    if (clause.text == "range") {
        expectSymbol(",");
        const double b = parseFloat();
        expectSymbol(")");
        return value >= a && value <= b;
    }
    expectSymbol(")");
    return value == a;
}

void PovrayParser::switchDirective(const PovrayToken& d)
{
    // Evaluated once and captured; the clauses are then tried in order until one matches or an
    // #else is met. If neither happens, the search ends after the #end.
    const double value = parseFloat();
    skipToClause(d, "switch", Control::Switch, [&](const PovrayToken& t) {
        return t.text == "else" || ((t.text == "case" || t.text == "range") && switchClauseMatches(t, value));
    });
}

// Finds the nearest loop or #switch, counting the #if blocks inside it, because their #end
// directives have to be passed as well. A #break in an #if in a #while therefore skips two levels.
void PovrayParser::breakDirective(const PovrayToken& d)
{
    int levels = 0;
    for (size_t i = controls_.size(); i-- > 0;) {
        const Control& c = controls_[i];
        // A #break in a macro or include file does not reach a loop of its caller.
        if (c.frame != frames_.size() - 1)
            break;
        ++levels;
        if (c.kind != Control::If) {
            // Drops the loop's record and those inside it, since skipToEnd passes their #end
            // directives without handling them.
            controls_.resize(i);
            skipToEnd(levels, d);
            return;
        }
    }
    fail(d, "#break outside #switch, #while or #for");
}

// Stores the body as a token range in its file, without reading it, so errors in it show up when
// the macro is used.
void PovrayParser::macroDirective(const PovrayToken& d)
{
    auto macro = std::make_shared<PovrayMacro>();
    macro->name = expectIdentifier();
    if (!rawNext().isSymbol("("))
        fail(d, "'(' expected after the macro name");
    PovrayToken t = rawNext();
    while (!t.isSymbol(")")) {
        bool optional = false;
        if (t.isWord("optional")) {
            optional = true;
            t = rawNext();
        }
        if (t.kind != PovrayToken::Word)
            fail(t, "parameter name expected in #macro");
        // params and optional run in parallel: the same index describes one parameter.
        macro->params.push_back(t.text);
        macro->optional.push_back(optional);
        // Commas may be left out, and one may stand before the ')'.
        t = rawNext();
        if (t.isSymbol(","))
            t = rawNext();
    }
    macro->file = frames_.back().file;
    macro->bodyStart = frames_.back().pos;
    skipToEnd(1, d);
    // skipToEnd stops one past the #end, so this is the index of the #end itself, an exclusive end
    // for the body.
    macro->bodyEnd = frames_.back().pos - 1;
    PovrayValue v;
    v.kind = PovrayValue::Macro;
    v.macro = macro;
    symbols_.declare(macro->name, std::make_shared<PovrayValue>(std::move(v)));
}

void PovrayParser::messageDirective(const PovrayToken& d)
{
    // The text is evaluated for all five message directives, but #render and #statistics then drop
    // it.
    const std::string text = parseString();
    if (d.text == "error")
        fail(d, "#error: " + text);
    if (d.text == "warning")
        warn(d, text);
    else if (d.text == "debug")
        messages_ << text << std::flush;
}
