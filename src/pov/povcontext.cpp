/*
 * Keeps the symbols and declared objects that the statement parsers share.
 */
#include "pov/povcontext.h"

#include <functional>
#include <iostream>

#include "csg/csgobject.h"

PovContext::PovContext() : warnings(&std::cerr) {}

// Defined here, where CsgObject is a complete type, as deleting the declared objects requires.
PovContext::~PovContext() = default;

PovValue PovContext::lookup(const std::string& name) const
{
    const auto it = symbols_.find(name);
    return it == symbols_.end() ? PovValue() : it->second;
}

void PovContext::define(const std::string& name, const PovValue& value)
{
    symbols_[name] = value;
}

void PovContext::adoptDeclared(std::unique_ptr<CsgObject> object)
{
    if (object)
        declared_.push_back(std::move(object));
}

std::vector<std::unique_ptr<CsgObject>> PovContext::releaseDeclared()
{
    // Symbols keep their pointers to the objects, which from here on live only as long as the
    // caller keeps them.
    return std::exchange(declared_, {});
}

void PovContext::noteStop(const char* position)
{
    // Stops at offsets 10, 40 and 25 leave 40.
    if (source.stop == nullptr || std::less<const char*>()(source.stop, position))
        source.stop = position;
}
