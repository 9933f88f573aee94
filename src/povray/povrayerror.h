#pragma once

#include <stdexcept>
#include <string>

// An error in a scene, its message already prefixed with "file:line:col: ".
class PovrayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
