#pragma once

// A de-duplicating pool of K-component float values: values keep the order in
// which they were first stored, and a tolerant ordered map finds the index of a
// value already stored. The first value stored for a key is the one kept.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "math/tolerantorder.h"

template <std::size_t K>
class ValuePool {
public:
    using Value = std::array<float, K>;

    // Index of a stored value equal within tolerance, or of value newly appended.
    std::int32_t indexOf(const Value& value)
    {
        const auto next = static_cast<std::int32_t>(values_.size());
        const auto [index, stored] = index_.findOrInsert(value, next);
        if (stored)
            values_.push_back(value);
        return index;
    }

    std::size_t size() const { return values_.size(); }
    bool empty() const { return values_.empty(); }
    const Value& operator[](std::size_t i) const { return values_[i]; }
    const std::vector<Value>& values() const { return values_; }

    // Hands the stored values over; the pool is spent afterwards.
    std::vector<Value> takeValues() { return std::move(values_); }

private:
    std::vector<Value> values_;
    TolerantIndexMap<K> index_;
};
