#include "util/objectcounts.h"

#include <functional>
#include <map>

#include "util/formatstring.h"

namespace {

using Registry = std::map<std::string, ObjectCounter, std::less<>>;

// Created on first use and never destroyed, so counted objects may still be
// released while the process shuts down.
Registry& registry()
{
    static Registry* instance = new Registry();
    return *instance;
}

} // namespace

ObjectCounter& ObjectCounts::counter(std::string_view name)
{
    Registry& reg = registry();
    auto it = reg.find(name);
    if (it == reg.end())
        it = reg.emplace(std::string(name), ObjectCounter()).first;
    return it->second;
}

void ObjectCounts::created(ObjectCounter& c)
{
    if constexpr (objectCountingEnabled) {
        c.cur += 1;
        if (c.cur > c.max)
            c.max = c.cur;
        c.alo += 1;
    }
}

void ObjectCounts::destroyed(ObjectCounter& c)
{
    if constexpr (objectCountingEnabled) {
        c.cur -= 1;
        if (c.cur < c.min)
            c.min = c.cur;
        c.des += 1;
    }
}

void ObjectCounts::created(std::string_view name)
{
    if constexpr (objectCountingEnabled)
        created(counter(name));
}

void ObjectCounts::destroyed(std::string_view name)
{
    if constexpr (objectCountingEnabled)
        destroyed(counter(name));
}

ObjectCounter ObjectCounts::counts(std::string_view name)
{
    const Registry& reg = registry();
    const auto it = reg.find(name);
    return it == reg.end() ? ObjectCounter() : it->second;
}

std::string ObjectCounts::report(bool enabled)
{
    if (!enabled)
        return "Object counting not enabled.";
    std::string text;
    for (const auto& [name, c] : registry()) {
        text += formatString("%16s : cur %6d max %6d alo %6d des %6d", name.c_str(), c.cur, c.max,
                             c.alo, c.des);
        text += '\n';
    }
    return text;
}

std::string objectCountReport()
{
    return ObjectCounts::report(objectCountingEnabled);
}
