// The token reader under the parser: files scanned once and kept, a stack
// of frames for the scene, its include files and running macros, and the
// point where directives and macro calls are carried out as they come.
#include <filesystem>
#include <iostream>

#include "csg/csgpolyhedron.h"
#include "povray/povrayerror.h"
#include "povray/povrayparser.h"
#include "povray/povrayscanner.h"
#include "space/spacenode.h"
#include "util/fileutil.h"
#include "util/formatstring.h"

namespace fs = std::filesystem;

namespace {

// Nested expressions, shapes and macro calls allowed at once; deeper input
// is refused rather than overflowing the stack.
constexpr int MAX_NESTING = 250;
// The limit is itself allowed. At 4096 segments a single torus already has 4096 * 4096 =
// 16,777,216 faces, so the cap keeps a mistyped option from asking for far more.
constexpr int MAX_SEGMENTS = 4096;

} // namespace

// messages_ is bound as a reference, either to the caller's stream or to std::cerr, so a stream
// given in the options has to outlive the parser.
PovrayParser::PovrayParser(const PovrayOptions& options)
    : options_(options), messages_(options.messages ? *options.messages : std::cerr)
{
    // A torus or superellipsoid has segments^2 faces.
    if (options.segments < 3 || options.segments > MAX_SEGMENTS)
        throw PovrayError(formatString("the segment count %d is not between 3 and %d", options.segments, MAX_SEGMENTS));
}

PovrayParser::~PovrayParser() = default;

// Falls back to "<scene>" when the token's file number is negative or not yet in files_.
// loadFile() and parseText() add a file only after it is scanned, so its number is out of range
// until then.
std::string PovrayParser::where(const PovrayToken& t) const
{
    const std::string& name = t.file >= 0 && static_cast<size_t>(t.file) < files_.size()
                                  ? files_[static_cast<size_t>(t.file)]->name
                                  : std::string("<scene>");
    return formatString("%s:%d:%d", name.c_str(), t.line, t.column);
}

// Throws on every call. Callers rely on this: the statements after a failed check assume that the
// check held.
void PovrayParser::fail(const PovrayToken& at, const std::string& message) const
{
    throw PovrayError(where(at) + ": " + message);
}

void PovrayParser::warn(const PovrayToken& at, const std::string& message)
{
    warnAt(where(at), message);
}

void PovrayParser::warnAt(const std::string& place, const std::string& message)
{
    // A loop repeating the same statement warns once.
    const std::string text = "warning: " + place + ": " + message;
    // The place is part of the key, so the same message at another line or column still gets
    // through. A repeat is neither printed nor added to warnings_.
    if (!warnedAlready_.insert(text).second)
        return;
    warnings_.push_back(text);
    messages_ << text << '\n';
}

// While heldSkips_ is set, messages collect there without the "warning: " prefix and bypass the
// duplicate check, warnings_ and the stream.
void PovrayParser::warnSkip(const PovrayToken& at, const std::string& message)
{
    if (heldSkips_)
        heldSkips_->push_back(where(at) + ": " + message);
    else
        warn(at, message);
}

void PovrayParser::note(const std::string& message)
{
    // Each note once per scene, with a count at the end when repeated.
    if (noted_[message]++ == 0)
        messages_ << "note: " << message << '\n';
}

// Gives the index of the file in files_, scanning it on first use only. A file included ten times
// shares one token list, and each frame keeps its own position in it. 'from' is the token that
// asked for the file, or null for the scene itself, where no place can be reported.
int PovrayParser::loadFile(const std::string& path, const PovrayToken* from)
{
    std::error_code ec;
    // The canonical path makes "a.inc" and "sub/../a.inc" one entry. If it cannot be worked out,
    // the path as written is the key, which at worst scans a file twice.
    const fs::path canonical = fs::weakly_canonical(fs::path(path), ec);
    const std::string key = ec ? path : canonical.string();
    const auto found = fileIndex_.find(key);
    if (found != fileIndex_.end())
        return found->second;
    if (!fs::is_regular_file(fs::path(path), ec)) {
        if (from)
            fail(*from, formatString("cannot open '%s'", path.c_str()));
        throw PovrayError(formatString("%s: cannot open the scene file", path.c_str()));
    }
    auto file = std::make_unique<SourceFile>();
    file->name = path;
    file->folder = fs::path(path).parent_path().string();
    // The scanner is given this index before the file is stored, so it has to equal the slot that
    // push_back fills below. If the scan throws, neither files_ nor fileIndex_ has changed and the
    // numbering stays intact.
    const int index = static_cast<int>(files_.size());
    file->tokens = scanPovrayText(readTextFile(path), index, path);
    files_.push_back(std::move(file));
    fileIndex_[key] = index;
    return index;
}

std::string PovrayParser::findInclude(const std::string& name, const PovrayToken& at) const
{
    const std::string path = searchFile(name, true);
    if (path.empty())
        fail(at, formatString("cannot find include file '%s'", name.c_str()));
    return path;
}

// Returns an empty string when nothing matches, which leaves the choice of error to the caller;
// findInclude() turns it into a failure.
std::string PovrayParser::searchFile(const std::string& name, bool orInc) const
{
    std::vector<std::string> folders;
    if (!fs::path(name).is_absolute()) {
        // Relative names start from the folder of the first file loaded, not from that of the file
        // holding the include. An empty folder means the name is tried as it stands, against the
        // working directory.
        folders.push_back(files_.empty() ? std::string() : files_.front()->folder);
        for (const std::string& p : options_.includePaths)
            folders.push_back(p);
        if (!options_.standardIncludePath.empty())
            folders.push_back(options_.standardIncludePath);
    } else {
        folders.push_back(std::string());
    }
    std::vector<std::string> names{name};
    if (orInc && !fs::path(name).has_extension())
        names.push_back(name + ".inc");
    std::error_code ec;
    // Names are the outer loop, so an exact match in the last folder beats an added ".inc" in the
    // first. For "shapes" with folders A and B the order is A/shapes, B/shapes, A/shapes.inc,
    // B/shapes.inc.
    for (const std::string& n : names)
        for (const std::string& folder : folders) {
            const fs::path candidate = folder.empty() ? fs::path(n) : fs::path(folder) / n;
            if (fs::is_regular_file(candidate, ec))
                return candidate.string();
        }
    return std::string();
}

std::unique_ptr<CsgGroup> PovrayParser::parseFile(const std::string& path)
{
    return run(loadFile(path, nullptr));
}

// The text is not entered in fileIndex_, so a later include of the same name reads the file on
// disk. The folder part of 'name' still serves as the base for relative includes.
std::unique_ptr<CsgGroup> PovrayParser::parseText(const std::string& text, const std::string& name)
{
    auto file = std::make_unique<SourceFile>();
    file->name = name;
    file->folder = fs::path(name).parent_path().string();
    file->tokens = scanPovrayText(text, static_cast<int>(files_.size()), name);
    files_.push_back(std::move(file));
    return run(static_cast<int>(files_.size()) - 1);
}

// Drops frames that have run out, in a loop because the end of a macro body may also be the end of
// the frame that called it. Returns whether anything was dropped. Function frames stay, and so do
// file frames when looking ahead.
bool PovrayParser::popFinishedFrames(bool lookahead)
{
    bool popped = false;
    while (!frames_.empty()) {
        Frame& f = frames_.back();
        const SourceFile& file = *files_[static_cast<size_t>(f.file)];
        if (f.pos < f.stop && file.tokens[f.pos].kind != PovrayToken::End)
            break;
        if (f.kind == Frame::Function) // its caller ends it
            break;
        // Looking ahead past an operand, a file is not left yet: a directive
        // whose condition ends the file still has to open its block.
        if (lookahead && f.kind == Frame::File)
            break;
        // controlBase is the number of open blocks when the frame was pushed. More than that now
        // means that a block begun inside the frame would leak into its caller.
        if (controls_.size() > f.controlBase) {
            const PovrayToken& at = file.tokens[std::min(f.pos, file.tokens.size() - 1)];
            fail(at, f.kind == Frame::Macro ? "a block opened in this macro is not closed by #end"
                                            : "a block opened in this file is not closed by #end");
        }
        if (f.ownsScope)
            symbols_.pop();
        // The depth counts macros and include files, but not the scene file at the bottom of the
        // stack, so that last frame must not lower it.
        if (f.kind == Frame::Macro || frames_.size() > 1)
            --macroDepth_;
        // Keeps the place where the frame ended, turned into an End token. Once the stack is empty
        // rawPeek() returns it, so errors at the end of input still have a file and line.
        endToken_ = file.tokens[std::min(f.pos, file.tokens.size() - 1)];
        endToken_.kind = PovrayToken::End;
        endToken_.text.clear();
        frames_.pop_back();
        popped = true;
    }
    return popped;
}

const PovrayToken& PovrayParser::rawPeek(bool lookahead)
{
    popFinishedFrames(lookahead);
    if (frames_.empty())
        return endToken_;
    const Frame& f = frames_.back();
    const auto& tokens = files_[static_cast<size_t>(f.file)]->tokens;
    // The index is clamped because a finished frame can remain on the stack, as a function frame
    // does, or a file frame during lookahead.
    return tokens[std::min(f.pos, tokens.size() - 1)];
}

// An End token is not consumed, so reading past the end keeps giving End. The token is returned by
// value, which lets callers hold it while later reads change the frames.
PovrayToken PovrayParser::rawNext()
{
    PovrayToken t = rawPeek();
    if (!frames_.empty() && t.kind != PovrayToken::End)
        ++frames_.back().pos;
    return t;
}

// Not a passive look: with 'directives' set it carries out directives and starts macro calls until
// an ordinary token is in front. With it unset, the raw token is returned and nothing is run. The
// reference stays good for tokens of a file, since files are kept, but endToken_ is overwritten
// when a later frame ends.
const PovrayToken& PovrayParser::peek(bool directives)
{
    for (;;) {
        const PovrayToken& t = rawPeek(!directives);
        if (!directives)
            return t;
        if (t.kind == PovrayToken::Directive) {
            const PovrayToken d = rawNext();
            directive(d);
            continue;
        }
        if (t.kind == PovrayToken::Word) {
            const std::shared_ptr<PovrayValue> v = symbols_.find(t.text);
            if (v && v->kind == PovrayValue::Macro) {
                const PovrayToken name = rawNext();
                const std::shared_ptr<PovrayMacro> macro = v->macro; // the call may redefine it
                callMacro(*macro, name);
                continue;
            }
        }
        return t;
    }
}

PovrayToken PovrayParser::next()
{
    peek();
    return rawNext();
}

// Reads the arguments and pushes a frame for the body, then returns without running it. The next
// peek() reads the body's first token, and popFinishedFrames() later goes back to just after the
// ")". The nesting count therefore covers the arguments only, while recursion of macros is bounded
// by macroDepth_.
void PovrayParser::callMacro(const PovrayMacro& macro, const PovrayToken& at)
{
    enterNesting(at);
    expectSymbol("(");
    const bool logic = logic_;
    logic_ = true;
    std::vector<std::shared_ptr<PovrayValue>> args;
    if (!acceptSymbol(")")) {
        for (;;) {
            const PovrayToken& t = peek();
            std::shared_ptr<PovrayValue> arg;
            if (t.isSymbol(",") || t.isSymbol(")")) {
                // an omitted argument
            } else if (t.kind == PovrayToken::Word) {
                // A bare identifier is passed by reference: the macro can
                // change the caller's value.
                const std::shared_ptr<PovrayValue> bound = symbols_.find(t.text);
                const Frame& f = frames_.back();
                const auto& tokens = files_[static_cast<size_t>(f.file)]->tokens;
                // The token after the identifier decides: in m(a, a+1) the first argument shares
                // the caller's value, while the second is an expression evaluated into a new one.
                const PovrayToken& after = f.pos + 1 < f.stop ? tokens[f.pos + 1] : endToken_;
                if (bound && bound->kind != PovrayValue::Macro && (after.isSymbol(",") || after.isSymbol(")"))) {
                    rawNext();
                    arg = bound;
                }
            }
            if (!arg && !peek().isSymbol(",") && !peek().isSymbol(")"))
                arg = std::make_shared<PovrayValue>(parseValue());
            // An omitted argument is stored as null to keep the positions. For m(1,) the list has
            // two entries, the second null, which is accepted only if that parameter is optional.
            args.push_back(arg);
            if (acceptSymbol(")"))
                break;
            // POV-Ray lets the comma between arguments out.
            if (!acceptSymbol(",") && !arg)
                expectSymbol(",");
        }
    }
    logic_ = logic;
    if (args.size() > macro.params.size())
        fail(at, formatString("macro '%s' takes %zu arguments, %zu given", macro.name.c_str(),
                              macro.params.size(), args.size()));
    for (size_t i = 0; i < macro.params.size(); ++i)
        if ((i >= args.size() || !args[i]) && !macro.optional[i])
            fail(at, formatString("macro '%s': argument '%s' is missing", macro.name.c_str(),
                                  macro.params[i].c_str()));
    if (macroDepth_ >= options_.maxMacroDepth)
        fail(at, formatString("macros and include files nested deeper than %d levels", options_.maxMacroDepth));
    ++macroDepth_;
    // The scope opens after the arguments are evaluated, so their names are looked up in the
    // caller's scope, even where a parameter has the same name. The frame owns the scope and
    // closes it when it is popped.
    symbols_.push();
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i])
            symbols_.local(macro.params[i], args[i]);
    Frame f;
    f.kind = Frame::Macro;
    f.file = macro.file;
    f.pos = macro.bodyStart;
    f.stop = macro.bodyEnd;
    f.controlBase = controls_.size();
    f.ownsScope = true;
    frames_.push_back(f);
    leaveNesting();
}

void PovrayParser::enterNesting(const PovrayToken& at)
{
    if (++nesting_ > MAX_NESTING) {
        nesting_ = 0; // the error unwinds every level
        fail(at, formatString("expressions, shapes and macro calls nested deeper than %d levels", MAX_NESTING));
    }
}

PovrayToken PovrayParser::expectSymbol(const char* symbol)
{
    const PovrayToken& t = peek();
    if (!t.isSymbol(symbol))
        fail(t, formatString("'%s' expected, found %s", symbol,
                             t.kind == PovrayToken::End ? "the end of the file" : ("'" + t.text + "'").c_str()));
    return rawNext();
}

// Even when it returns false, the peek() may have run directives or entered a macro; only the
// token tested is left in place.
bool PovrayParser::acceptSymbol(const char* symbol)
{
    if (!peek().isSymbol(symbol))
        return false;
    rawNext();
    return true;
}

bool PovrayParser::acceptWord(const char* word)
{
    if (!peek().isWord(word))
        return false;
    rawNext();
    return true;
}

// Uses rawNext() so that the name is taken as written. Through next(), a name already bound to a
// macro would be called instead of returned.
std::string PovrayParser::expectIdentifier()
{
    const PovrayToken t = rawNext();
    if (t.kind != PovrayToken::Word)
        fail(t, "identifier expected");
    return t.text;
}

// Reads through next(), so directives and macros inside the skipped block still take effect and
// the braces they produce are counted. For "{ a { b } }" the depth goes 1, 2, 1, 0.
void PovrayParser::skipBlock()
{
    const PovrayToken open = expectSymbol("{");
    int depth = 1;
    while (depth > 0) {
        const PovrayToken t = next();
        if (t.kind == PovrayToken::End)
            fail(open, "'{' is not closed by '}'");
        if (t.isSymbol("{"))
            ++depth;
        else if (t.isSymbol("}"))
            --depth;
    }
}

// Pushes the file as the bottom frame and reads statements until all frames are used up. The
// result is a union in either case, with the clipped scene inside it when something unbounded was
// met.
std::unique_ptr<CsgGroup> PovrayParser::run(int file)
{
    Frame f;
    f.file = file;
    // The last token of the list is left outside the range, so the list must hold at least one
    // token.
    f.stop = files_[static_cast<size_t>(file)]->tokens.size() - 1;
    frames_.push_back(f);
    auto scene = std::make_unique<CsgGroup>(nullptr, CsgObject::CSG_UNION);
    for (;;) {
        const PovrayToken& t = peek();
        if (t.kind == PovrayToken::End)
            break;
        if (t.isSymbol(";")) { // after a macro call used as a statement
            rawNext();
            continue;
        }
        if (t.kind == PovrayToken::Word && isShapeKeyword(t.text)) {
            std::unique_ptr<CsgObject> object = parseShape();
            // A shape may be read correctly and still give no geometry; it is then left out of the
            // scene.
            if (object)
                scene->addObject(std::move(object));
            continue;
        }
        if (t.kind == PovrayToken::Word && isOpaqueKeyword(t.text)) {
            const PovrayToken k = rawNext();
            if (peek().isSymbol("{"))
                skipBlock();
            else
                fail(k, formatString("'{' expected after '%s'", k.text.c_str()));
            continue;
        }
        fail(t, t.kind == PovrayToken::Word ? formatString("unexpected '%s' (not a statement)", t.text.c_str())
                                            : formatString("unexpected '%s'", t.text.c_str()));
    }
    if (unbounded_) {
        // A plane makes the scene unbounded; keep what lies in the support box.
        note(formatString("the scene holds a plane: the solid is clipped to the box of half-size %g",
                          SUPPORT_BOX_HALF_SIZE));
        const float h = static_cast<float>(SUPPORT_BOX_HALF_SIZE);
        auto clipped = std::make_unique<CsgGroup>(nullptr, CsgObject::CSG_INTERSECTION);
        clipped->addObject(std::move(scene));
        clipped->addObject(std::make_unique<CsgBox>(nullptr, Vec3(-h, -h, -h), Vec3(h, h, h)));
        auto top = std::make_unique<CsgGroup>(nullptr, CsgObject::CSG_UNION);
        top->addObject(std::move(clipped));
        return top;
    }
    return scene;
}
