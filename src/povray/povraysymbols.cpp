#include "povray/povraysymbols.h"

#include <algorithm>

std::shared_ptr<PovrayValue> PovraySymbols::find(const std::string& name) const
{
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
        const auto found = it->find(name);
        if (found != it->end())
            return found->second;
    }
    return nullptr;
}

void PovraySymbols::declare(const std::string& name, std::shared_ptr<PovrayValue> value)
{
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
        const auto found = it->find(name);
        if (found != it->end()) {
            // In place, so that a macro parameter bound to the caller's
            // identifier changes the caller's value too.
            *found->second = std::move(*value);
            return;
        }
    }
    scopes_.front()[name] = std::move(value);
}

void PovraySymbols::local(const std::string& name, std::shared_ptr<PovrayValue> value)
{
    scopes_.back()[name] = std::move(value);
}

bool PovraySymbols::undef(const std::string& name)
{
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it)
        if (it->erase(name) > 0)
            return true;
    return false;
}

void PovraySymbols::localAt(size_t depth, const std::string& name, std::shared_ptr<PovrayValue> value)
{
    scopes_[std::min(depth, scopes_.size()) - 1][name] = std::move(value);
}
