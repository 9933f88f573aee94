#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "povray/povrayvalue.h"

// The identifiers in their scopes: the global one at the bottom, then one per
// open include file and macro call. Lookups search from the innermost scope
// out; #local writes to the innermost scope (in place when the name is bound
// there already), #declare changes the innermost existing binding (in place:
// a binding shared with a macro parameter changes for both) and otherwise
// creates a global one. Each name keeps its bindings
// innermost last, so a lookup costs one hash however deep macros recurse.
class PovraySymbols {
public:
    PovraySymbols() : scopes_(1) {}

    void push() { scopes_.emplace_back(); }
    void pop();
    size_t depth() const { return scopes_.size(); }

    // Null when the name is not defined.
    std::shared_ptr<PovrayValue> find(const std::string& name) const;
    void declare(const std::string& name, std::shared_ptr<PovrayValue> value);
    void local(const std::string& name, std::shared_ptr<PovrayValue> value);
    // #local into the scope at `depth` (1 is the global one): a declaration
    // whose value came from a macro writes where the declaration stands. A
    // binding the scope holds already is changed in place.
    void localAt(size_t depth, const std::string& name, std::shared_ptr<PovrayValue> value);
    // True when a binding was removed (the innermost one).
    bool undef(const std::string& name);

private:
    struct Binding {
        size_t depth; // 1 is the global scope
        std::shared_ptr<PovrayValue> value;
    };
    using Bindings = std::vector<Binding>; // by depth, innermost last
    using Index = std::unordered_map<std::string, Bindings>;

    // Elements of an unordered_map stay where they are when it grows.
    using Entry = Index::value_type*;
    void bind(Entry entry, size_t depth, std::shared_ptr<PovrayValue> value, bool inPlace);

    Index names_;
    // Per scope, the names bound in it (a name may repeat after an #undef).
    std::vector<std::vector<Entry>> scopes_;
};
