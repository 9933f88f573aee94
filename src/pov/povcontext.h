#pragma once

#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pov/povvalue.h"

class CsgObject;

// The parse context shared by every statement parser of one scene, included
// files too: the symbol table, the declared objects until the scene takes
// them, the nesting counters that keep hostile input from recursing without
// bound, and the text being read (for the warning about an ignored tail).
class PovContext {
public:
    // Limits on recursion: files included inside each other, and statements
    // nested inside each other (groups, "object", declarations, includes).
    static constexpr int MAX_INCLUDE_DEPTH = 64;
    static constexpr int MAX_NESTING_DEPTH = 1000;

    PovContext();
    ~PovContext();
    PovContext(const PovContext&) = delete;
    PovContext& operator=(const PovContext&) = delete;

    // A copy of the symbol's value; VALUE_UNDEFINED for a name never defined.
    // Names are compared byte-wise, case-sensitively.
    PovValue lookup(const std::string& name) const;
    // Creates the symbol or replaces its value.
    void define(const std::string& name, const PovValue& value);

    // Declared objects live as long as the context, so that every reference
    // made to one (even after the name was redefined) stays valid, until
    // releaseDeclared hands them to the scene.
    void adoptDeclared(std::unique_ptr<CsgObject> object);
    std::vector<std::unique_ptr<CsgObject>> releaseDeclared();
    std::size_t declaredCount() const { return declared_.size(); }

    // The text being parsed: its name, its first byte, and the furthest point
    // at which a statement was found not to parse.
    struct Source {
        std::string name;
        const char* start = nullptr;
        const char* stop = nullptr;
    };
    Source source;
    // Records a point where a statement failed; keeps the furthest one.
    void noteStop(const char* position);

    // Where warnings go (standard error unless a caller says otherwise).
    std::ostream* warnings;

    int includeDepth = 0;
    int nestingDepth = 0;

private:
    std::map<std::string, PovValue> symbols_;
    std::vector<std::unique_ptr<CsgObject>> declared_;
};
