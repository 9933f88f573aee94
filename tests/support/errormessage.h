#pragma once

// The message a failing action raises, for tests that compare it.

#include <functional>
#include <stdexcept>
#include <string>

// The message of the std::runtime_error that action raises, or "" when it
// raises none. Any other exception passes through and fails the test.
inline std::string errorMessage(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}
