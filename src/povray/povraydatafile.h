#pragma once

#include <optional>
#include <string>

#include "povray/povrayvalue.h"

// A file opened by #fopen ... read: the values #read takes from it one by
// one, as POV-Ray writes them with #write: strings in double quotes, floats,
// and vectors in angle brackets, separated by commas.
class PovrayDataFile {
public:
    explicit PovrayDataFile(std::string text) : text_(std::move(text)) {}

    // The next value; none at the end of the file. Throws std::runtime_error
    // for text that is no value.
    std::optional<PovrayValue> next();
    // No value is left.
    bool atEnd();

private:
    void skipSeparators();
    double number();

    std::string text_;
    size_t pos_ = 0;
};
