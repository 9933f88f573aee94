#include "povray/povraysymbols.h"

#include <algorithm>

void PovraySymbols::pop()
{
    const size_t depth = scopes_.size();
    for (const Entry entry : scopes_.back()) {
        Bindings& b = entry->second;
        // Deeper scopes are gone, so this scope's binding is the last one.
        if (!b.empty() && b.back().depth == depth)
            b.pop_back();
    }
    scopes_.pop_back();
}

std::shared_ptr<PovrayValue> PovraySymbols::find(const std::string& name) const
{
    const auto found = names_.find(name);
    if (found == names_.end() || found->second.empty())
        return nullptr;
    return found->second.back().value;
}

void PovraySymbols::bind(Entry entry, size_t depth, std::shared_ptr<PovrayValue> value, bool inPlace)
{
    Bindings& b = entry->second;
    auto at = std::lower_bound(b.begin(), b.end(), depth,
                               [](const Binding& binding, size_t d) { return binding.depth < d; });
    if (at != b.end() && at->depth == depth) {
        if (inPlace)
            *at->value = std::move(*value);
        else
            at->value = std::move(value);
        return;
    }
    b.insert(at, Binding{depth, std::move(value)});
    scopes_[depth - 1].push_back(entry);
}

void PovraySymbols::declare(const std::string& name, std::shared_ptr<PovrayValue> value)
{
    const Entry entry = &*names_.try_emplace(name).first;
    if (!entry->second.empty()) {
        // In place, so that a macro parameter bound to the caller's
        // identifier changes the caller's value too.
        *entry->second.back().value = std::move(*value);
        return;
    }
    bind(entry, 1, std::move(value), false);
}

void PovraySymbols::local(const std::string& name, std::shared_ptr<PovrayValue> value)
{
    bind(&*names_.try_emplace(name).first, scopes_.size(), std::move(value), false);
}

bool PovraySymbols::undef(const std::string& name)
{
    const auto found = names_.find(name);
    if (found == names_.end() || found->second.empty())
        return false;
    found->second.pop_back();
    return true;
}

void PovraySymbols::localAt(size_t depth, const std::string& name, std::shared_ptr<PovrayValue> value)
{
    // In place when the scope has the name already: a macro parameter bound
    // to the caller's identifier changes the caller's value too.
    bind(&*names_.try_emplace(name).first, std::min(depth, scopes_.size()), std::move(value), true);
}
