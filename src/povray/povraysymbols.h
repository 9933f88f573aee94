#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "povray/povrayvalue.h"

// The identifiers in their scopes: the global one at the bottom, then one per
// open include file and macro call. Lookups search from the innermost scope
// out; #local writes to the innermost scope, #declare changes the innermost
// existing binding (in place: a binding shared with a macro parameter changes
// for both) and otherwise creates a global one.
class PovraySymbols {
public:
    PovraySymbols() : scopes_(1) {}

    void push() { scopes_.emplace_back(); }
    void pop() { scopes_.pop_back(); }
    size_t depth() const { return scopes_.size(); }

    // Null when the name is not defined.
    std::shared_ptr<PovrayValue> find(const std::string& name) const;
    void declare(const std::string& name, std::shared_ptr<PovrayValue> value);
    void local(const std::string& name, std::shared_ptr<PovrayValue> value);
    // #local into the scope at `depth` (1 is the global one): a declaration
    // whose value came from a macro writes where the declaration stands.
    void localAt(size_t depth, const std::string& name, std::shared_ptr<PovrayValue> value);
    // True when a binding was removed (the innermost one).
    bool undef(const std::string& name);

private:
    using Scope = std::unordered_map<std::string, std::shared_ptr<PovrayValue>>;
    std::vector<Scope> scopes_;
};
