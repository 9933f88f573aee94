#pragma once

// The tree recursions (construction, cutting, merging) go as deep as the
// trees are high, and a convex primitive's tree is a chain as deep as its face
// count. Work that may go deeper than an ordinary stack allows runs on a helper
// thread with a stack sized for it, while the caller waits; there is still
// only one thread at work at any time for each such piece of work.

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace SpaceStack {

// Recursion levels that always run on the caller's own stack.
inline constexpr long INLINE_LEVELS = 2000;

// Runs work to completion, on the caller's stack when levels is small enough,
// else on a helper thread whose stack holds that many levels. Exceptions
// reach the caller unchanged.
void run(long levels, const std::function<void()>& work);

// The recursion levels a stack of that many bytes holds.
long levelsFitting(std::size_t bytes);

// The recursion levels the stack of a pool thread holds: work handed to the
// pool must need no more.
long poolLevels();

// Runs work on a helper thread with a stack for that many levels, whatever
// their number: for work handed to a thread whose stack may already be in use.
// Throws std::bad_alloc when there is no room for that stack.
void runOnOwnStack(long levels, const std::function<void()>& work);

// The same for work that returns a value.
template <class F>
auto call(long levels, F&& f) -> decltype(f())
{
    if (levels <= INLINE_LEVELS)
        return f();
    std::optional<decltype(f())> result;
    run(levels, [&] { result.emplace(f()); });
    return std::move(*result);
}

template <class F>
auto callOnOwnStack(long levels, F&& f) -> decltype(f())
{
    std::optional<decltype(f())> result;
    runOnOwnStack(levels, [&] { result.emplace(f()); });
    return std::move(*result);
}

} // namespace SpaceStack
