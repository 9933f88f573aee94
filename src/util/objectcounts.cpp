/*
 * Keeps one record of atomic counters per name in a process-wide map and prints them as text. An
 * event given by name finds or adds its record under the map's lock, then counts after the lock is
 * released; an event given a record skips both lookup and lock. Events that arrive while counting
 * is switched off are lost, so switching midway can leave creations and destructions unpaired.
 */
#include "util/objectcounts.h"

#include <functional>
#include <map>
#include <mutex>

#include "util/formatstring.h"

namespace {

using Registry = std::map<std::string, LiveObjectCounter, std::less<>>;

// Created on first use and never destroyed, so counted objects may still be
// released while the process shuts down. The lock guards the map only; the
// records count on their own.
struct Locked {
    std::mutex mutex;
    Registry registry;
};

Locked& registry()
{
    static Locked* instance = new Locked();
    return *instance;
}

void raiseTo(std::atomic<std::int32_t>& extreme, std::int32_t value) noexcept
{
    std::int32_t seen = extreme.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends by storing value or on finding an extreme
    // at least as high. Raising 5 to 7 stops without a write if another thread has stored 9.
    while (value > seen && !extreme.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
}

void lowerTo(std::atomic<std::int32_t>& extreme, std::int32_t value) noexcept
{
    std::int32_t seen = extreme.load(std::memory_order_relaxed);
    while (value < seen && !extreme.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
}

std::atomic<bool> countingOn{true};

} // namespace

// Every destruction counted here follows its object's creation, whichever
// thread made it: the release and acquire make that creation visible to the
// load of alo_, so alive never goes below the truth.
void LiveObjectCounter::created() noexcept
{
    // fetch_add returns the old value, hence the + 1. After 5 creations and 2 destructions, the
    // next creation offers max_ 6 - 2 = 4.
    const std::int32_t alo = alo_.fetch_add(1, std::memory_order_acq_rel) + 1;
    raiseTo(max_, alo - des_.load(std::memory_order_acquire));
}

void LiveObjectCounter::destroyed() noexcept
{
    const std::int32_t des = des_.fetch_add(1, std::memory_order_acq_rel) + 1;
    // min_ starts at 0, so it moves only when destructions outnumber creations, as when an object
    // made while counting was off is destroyed after it is on again.
    lowerTo(min_, alo_.load(std::memory_order_acquire) - des);
}

ObjectCounter LiveObjectCounter::snapshot() const noexcept
{
    // The loads are separate, so events on other threads may fall between them; cur is derived
    // from the two totals read here.
    ObjectCounter c;
    c.max = max_.load(std::memory_order_relaxed);
    c.min = min_.load(std::memory_order_relaxed);
    c.alo = alo_.load(std::memory_order_relaxed);
    c.des = des_.load(std::memory_order_relaxed);
    c.cur = c.alo - c.des;
    return c;
}

LiveObjectCounter& ObjectCounts::counter(std::string_view name)
{
    Locked& locked = registry();
    const std::lock_guard lock(locked.mutex);
    auto it = locked.registry.find(name);
    // Map nodes stay put when others are added and none is erased here, so the returned reference
    // outlives the lock.
    if (it == locked.registry.end())
        it = locked.registry.try_emplace(std::string(name)).first;
    return it->second;
}

void ObjectCounts::created(LiveObjectCounter& c)
{
    if constexpr (objectCountingEnabled)
        if (countingOn.load(std::memory_order_relaxed))
            c.created();
}

void ObjectCounts::destroyed(LiveObjectCounter& c)
{
    if constexpr (objectCountingEnabled)
        if (countingOn.load(std::memory_order_relaxed))
            c.destroyed();
}

void ObjectCounts::setCounting(bool on) noexcept { countingOn.store(on, std::memory_order_relaxed); }

bool ObjectCounts::counting() noexcept
{
    return objectCountingEnabled && countingOn.load(std::memory_order_relaxed);
}

void ObjectCounts::created(std::string_view name)
{
    // Testing the switch before the lookup keeps a name from being added while counting is off.
    if constexpr (objectCountingEnabled)
        if (countingOn.load(std::memory_order_relaxed))
            created(counter(name));
}

void ObjectCounts::destroyed(std::string_view name)
{
    if constexpr (objectCountingEnabled)
        if (countingOn.load(std::memory_order_relaxed))
            destroyed(counter(name));
}

ObjectCounter ObjectCounts::counts(std::string_view name)
{
    Locked& locked = registry();
    const std::lock_guard lock(locked.mutex);
    const auto it = locked.registry.find(name);
    return it == locked.registry.end() ? ObjectCounter() : it->second.snapshot();
}

std::string ObjectCounts::report(bool enabled)
{
    if (!enabled)
        return "Object counting not enabled.";
    Locked& locked = registry();
    // Holding the lock keeps names from being added during the walk, though counts may still move,
    // since events on a known record take no lock.
    const std::lock_guard lock(locked.mutex);
    std::string text;
    for (const auto& [name, live] : locked.registry) {
        const ObjectCounter c = live.snapshot();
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
