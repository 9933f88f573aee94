// The reading side of #fopen: values are taken from the text in order, each
// after any white space, comments and the comma before it.
#include "povray/povraydatafile.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <vector>

// Leaves pos_ on the first character of a value or at the end of the text. The outer loop goes
// round again after a comment, since more space, commas or comments may follow it.
void PovrayDataFile::skipSeparators()
{
    for (;;) {
        while (pos_ < text_.size() && (std::isspace(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == ','))
            ++pos_;
        if (text_.compare(pos_, 2, "//") == 0) {
            while (pos_ < text_.size() && text_[pos_] != '\n')
                ++pos_;
            continue;
        }
        return;
    }
}

double PovrayDataFile::number()
{
    skipSeparators();
    // c_str() ends in a NUL, so strtod stops at the end of the text by itself. An end equal to
    // start means that no digits were used.
    const char* start = text_.c_str() + pos_;
    char* end = nullptr;
    const double v = std::strtod(start, &end);
    if (end == start)
        throw std::runtime_error("#read found no number at '" + text_.substr(pos_, 10) + "'");
    pos_ += static_cast<size_t>(end - start);
    return v;
}

bool PovrayDataFile::atEnd()
{
    skipSeparators();
    return pos_ >= text_.size();
}

std::optional<PovrayValue> PovrayDataFile::next()
{
    skipSeparators();
    if (pos_ >= text_.size())
        return std::nullopt;
    if (text_[pos_] == '"') {
        const size_t close = text_.find('"', pos_ + 1);
        if (close == std::string::npos)
            throw std::runtime_error("#read found a string that is not closed");
        // There are no escapes: the string runs to the next double quote, and pos_ moves past that
        // quote.
        std::string s = text_.substr(pos_ + 1, close - pos_ - 1);
        pos_ = close + 1;
        return PovrayValue::ofString(std::move(s));
    }
    if (text_[pos_] == '<') {
        ++pos_;
        std::vector<double> v;
        for (;;) {
            skipSeparators();
            if (pos_ < text_.size() && text_[pos_] == '>') {
                ++pos_;
                break;
            }
            // The closing '>' is tested first, so five components pass and a sixth fails. number()
            // cannot stop on a '>' without throwing, so this loop ends.
            if (pos_ >= text_.size() || v.size() >= 5)
                throw std::runtime_error("#read found a vector that is not closed");
            v.push_back(number());
        }
        if (v.size() < 2)
            throw std::runtime_error("#read found a vector of fewer than two components");
        return PovrayValue::ofVector(std::move(v));
    }
    return PovrayValue::ofFloat(number());
}
