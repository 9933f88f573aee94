#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "csg/csggroup.h"
#include "povray/povrayoptions.h"
#include "povray/povraydatafile.h"
#include "povray/povraysolidquery.h"
#include "povray/povraysymbols.h"
#include "povray/povraytoken.h"
#include "povray/povrayvalue.h"

// Reads a scene in the POV-Ray 3.7 language as far as it decides geometry.
//
// Every file is scanned into tokens once. The parser reads them through a
// stack of frames (the scene, each open include file, each running macro);
// directives are carried out as the reader reaches them, wherever they stand,
// so the statement and expression code never sees one. A loop remembers
// where its condition starts and jumps back there at its #end; skipped
// branches are passed over token by token, counting nested blocks.
class PovrayParser {
public:
    explicit PovrayParser(const PovrayOptions& options);
    ~PovrayParser();

    // The scene's top-level union (its solids as children). Throws PovrayError
    // with "file:line:col: message" for errors in the scene.
    std::unique_ptr<CsgGroup> parseFile(const std::string& path);
    // The same for a text; `name` names it in messages, includes are searched
    // from the current folder.
    std::unique_ptr<CsgGroup> parseText(const std::string& text, const std::string& name);

    // Warnings given (each also written to the messages stream).
    const std::vector<std::string>& warnings() const { return warnings_; }

private:
    struct SourceFile {
        std::string name;
        std::string folder;
        std::vector<PovrayToken> tokens;
    };
    struct Frame {
        enum Kind { File, Macro, Function } kind = File;
        int file = 0;
        size_t pos = 0;
        size_t stop = 0; // the frame ends on reaching this token
        size_t controlBase = 0;
        bool ownsScope = false;
    };
    struct Control {
        enum Kind { If, While, For, Switch } kind = If;
        size_t frame = 0;
        size_t loopPos = 0; // While: the condition; For: the first body token
        std::string variable;
        double end = 0.0, step = 1.0;
        long long iterations = 0;
    };

    // ---- input (povrayinput.cpp) ----
    std::unique_ptr<CsgGroup> run(int file);
    int loadFile(const std::string& path, const PovrayToken* from);
    std::string findInclude(const std::string& name, const PovrayToken& at) const;
    // The file in the folders searched for includes (also as NAME.inc when
    // orInc and the name has no extension); empty when there is none.
    std::string searchFile(const std::string& name, bool orInc) const;
    // #fopen, #read, #write and #fclose.
    void fileDirective(const std::string& n);
    // The next token with frames ended, directives carried out and macros
    // called; `directives` false stops before a directive instead (the end
    // of an operand that a directive follows).
    const PovrayToken& peek(bool directives = true);
    PovrayToken next();
    const PovrayToken& rawPeek(bool lookahead = false);
    PovrayToken rawNext();
    bool popFinishedFrames(bool lookahead = false);
    void callMacro(const PovrayMacro& macro, const PovrayToken& at);
    std::string where(const PovrayToken& t) const;
    [[noreturn]] void fail(const PovrayToken& at, const std::string& message) const;
    void warn(const PovrayToken& at, const std::string& message);
    void warnAt(const std::string& place, const std::string& message);
    // A warning about a shape that is left out. While a declaration is read
    // it is kept with the declared value and given where the value is used.
    void warnSkip(const PovrayToken& at, const std::string& message);
    void note(const std::string& message);
    PovrayToken expectSymbol(const char* symbol);
    bool acceptSymbol(const char* symbol);
    bool acceptWord(const char* word);
    std::string expectIdentifier();
    void skipBlock(); // a { ... } block, with directives carried out inside
    void enterNesting(const PovrayToken& at);
    void leaveNesting() { --nesting_; }

    // ---- directives (povraydirectives.cpp) ----
    void directive(const PovrayToken& d);
    void directiveBody(const PovrayToken& d);
    void declaration(const PovrayToken& d, bool local);
    void include(const PovrayToken& d);
    void ifDirective(bool condition);
    // Passes tokens of the current frame, from a block just opened, to the
    // first clause at its own level that `takes` accepts, which then runs as a
    // block of `kind`; or past the block's #end when none does.
    void skipToClause(const PovrayToken& opened, const char* name, Control::Kind kind,
                      const std::function<bool(const PovrayToken&)>& takes);
    void openControl(Control::Kind kind);
    // Passes tokens of the current frame up to and past the #end closing
    // `levels` open blocks; returns the directive that stopped it.
    void skipToEnd(int levels, const PovrayToken& at);
    void endDirective(const PovrayToken& d);
    void whileDirective(const PovrayToken& d);
    void forDirective(const PovrayToken& d);
    void switchDirective(const PovrayToken& d);
    bool switchClauseMatches(const PovrayToken& clause, double value);
    void breakDirective(const PovrayToken& d);
    void macroDirective(const PovrayToken& d);
    void messageDirective(const PovrayToken& d);
    void countIteration(Control& c, const PovrayToken& at);

    // ---- values and expressions (povrayexpressions.cpp) ----
    // Any value a declaration or macro argument takes: a shape, transform,
    // array, opaque block or expression.
    PovrayValue parseValue();
    PovrayValue parseExpression();
    PovrayValue parseTernary();
    PovrayValue parseOr();
    PovrayValue parseAnd();
    PovrayValue parseComparison();
    PovrayValue parseSum();
    PovrayValue parseProduct();
    PovrayValue parseUnary();
    PovrayValue parsePostfix(PovrayValue v);
    PovrayValue parsePrimary();
    PovrayValue parseVectorLiteral();
    PovrayValue parseColour();
    PovrayValue parseIdentifierValue(const PovrayToken& t, const std::shared_ptr<PovrayValue>& value);
    std::shared_ptr<PovrayValue>* arrayElement(PovrayArray& array, const PovrayToken& at);
    PovrayValue parseArray();
    // function { ... } with its optional parameter list; the body is kept to
    // be evaluated when the function is called.
    PovrayValue parseFunction();
    // spline { [kind] [SPLINE_IDENTIFIER] time, point ... }, the keyword read.
    std::shared_ptr<const PovraySpline> parseSpline(const PovrayToken& keyword);
    PovrayValue evaluateSpline(const PovraySpline& spline, const PovrayToken& name);
    // pattern { ... } of a function, the keyword read; a noise-based kind
    // warns once that it is approximated.
    std::shared_ptr<const PovrayPattern> parsePattern(const PovrayToken& keyword);
    // The kind and modifiers up to and past the closing brace.
    void parsePatternBody(PovrayPattern& pattern, PovrayTransform& modifiers, const PovrayToken& open);
    // "<kind> is approximated", once per kind; `place` is "file:line:col".
    void warnApproximated(const std::string& place, const std::string& kind);
    PovrayValue callUserFunction(const PovrayValue& function, const PovrayToken& name);
    void fillArray(PovrayArray& array, size_t dim, size_t& index);
    double parseFloat();
    std::vector<double> parseVector(size_t size = 3);
    std::string parseString();
    bool isOpaqueKeyword(const std::string& w) const;
    bool isShapeKeyword(const std::string& w) const;
    bool startsExpression(const PovrayToken& t);
    double toFloat(const PovrayValue& v, const PovrayToken& at) const;
    std::vector<double> toVector(const PovrayValue& v, size_t size, const PovrayToken& at) const;

    // ---- built-in functions (povrayfunctions.cpp) ----
    bool isFunction(const std::string& name) const;
    PovrayValue callFunction(const PovrayToken& name);
    std::vector<PovrayValue> parseArguments(size_t min, size_t max, const PovrayToken& name);
    PovrayValue formatNumber(double value, double width, double precision) const;
    // inside, trace, min_extent and max_extent, answered by the converted solid.
    PovrayValue querySolid(const PovrayToken& name);

    // ---- shapes (povrayshapes.cpp) ----
    // A shape statement at the reader, or null when the next token starts
    // none. Shapes that cannot be meshed warn and give a null object (flagged
    // by `skipped`).
    std::unique_ptr<CsgObject> parseShape(bool* skipped = nullptr);
    std::unique_ptr<CsgObject> parseShapeBody(const PovrayToken& keyword, bool& skipped);
    std::unique_ptr<CsgObject> parseGroup(const PovrayToken& keyword, int type);
    std::unique_ptr<CsgObject> parseObjectStatement(const PovrayToken& keyword, bool& skipped);
    std::unique_ptr<CsgObject> parseLathe(const PovrayToken& keyword, bool sor);
    std::unique_ptr<CsgObject> parsePrism(const PovrayToken& keyword);
    std::unique_ptr<CsgObject> parseText(const PovrayToken& keyword, bool& skipped);
    std::unique_ptr<CsgObject> parseMesh(const PovrayToken& keyword);
    std::unique_ptr<CsgObject> parseMesh2(const PovrayToken& keyword);
    std::unique_ptr<CsgObject> meshSolid(const PovrayToken& keyword, const std::vector<Vec3d>& vertices,
                                         std::vector<std::array<int, 3>>& triangles, const char* empty);
    void skipUnconverted(const PovrayToken& keyword);

    // ---- modifiers (povraymodifiers.cpp) ----
    struct ModifierState {
        PovrayTransform pending; // not yet applied to the object
        bool inverse = false;
    };
    // Reads modifiers up to and including the closing brace of a shape.
    void parseModifiers(std::unique_ptr<CsgObject>& object, const PovrayToken& keyword);
    // One modifier at the reader: a transform, inverse, clipped_by or one
    // that is read and ignored; false (nothing read) for anything else.
    bool parseModifier(std::unique_ptr<CsgObject>& object, ModifierState& state);
    void finishModifiers(std::unique_ptr<CsgObject>& object, ModifierState& state);
    // One transform step at the reader (scale, rotate, translate, matrix,
    // transform); false when the next token is none.
    bool parseTransformStep(PovrayTransform& t);
    bool skipIgnoredModifier();
    void applyTransform(CsgObject& object, const PovrayTransform& t) const;

    PovrayOptions options_;
    std::ostream& messages_;
    std::vector<std::unique_ptr<SourceFile>> files_;
    std::map<std::string, int> fileIndex_;
    std::vector<Frame> frames_;
    std::vector<Control> controls_;
    PovraySymbols symbols_;
    std::vector<std::string> warnings_;
    std::map<std::string, int> noted_;
    std::set<std::string> warnedAlready_;
    std::set<std::string> approximated_; // kinds warned about once
    std::vector<uint32_t> randomStreams_;
    PovraySolidQuery solids_;
    std::map<std::string, PovrayDataFile> readFiles_; // by identifier, opened for #read
    std::map<std::string, std::pair<std::string, std::string>> writeFiles_; // identifier: file name, text so far
    std::map<std::string, std::string> written_; // file name: text, once closed
    int nesting_ = 0;
    long long loopRounds_ = 0; // rounds of all loops so far
    bool logic_ = false; // inside parentheses: comparisons, & | and ?: are operators
    int macroDepth_ = 0;
    double version_ = 3.7;
    bool unbounded_ = false; // a plane was made: the scene is clipped to the support box
    PovrayToken endToken_;
    std::vector<std::string>* heldSkips_ = nullptr;
};
