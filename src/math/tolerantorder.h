#pragma once

// Tolerant lexicographic order on small tuples of floats, used to pool the
// vertex data of the writers. A component decides only when the two values
// differ beyond the tolerance of math::eq (first operand scales it); values
// equal within tolerance in every component are the same key.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "math/mathutil.h"

template <std::size_t K>
struct TolerantLess {
    bool operator()(const std::array<float, K>& a, const std::array<float, K>& b) const
    {
        for (std::size_t i = 0; i < K; ++i) {
            if (!math::eq(a[i], b[i]))
                return a[i] < b[i];
        }
        return false;
    }
};

// Ordered map from tolerant keys to indices. The tolerant order is not
// transitive (a ~ b and b ~ c while a and c differ), so a search in a map
// holding keys close to each other can miss a value it has already answered
// for and hand out a second index. So a value met before with the very same
// bits gets the index it got then; only new values search the ordered map.
template <std::size_t K>
class TolerantIndexMap {
public:
    using Key = std::array<float, K>;

    // The index of a stored key equal to key, or candidate after storing key
    // under it; second tells whether key was stored.
    std::pair<std::int32_t, bool> findOrInsert(const Key& key, std::int32_t candidate)
    {
        const Bits bits = bitsOf(key);
        if (const std::int32_t* seen = exact_.find(bits))
            return {*seen, false};
        std::pair<std::int32_t, bool> result;
        TolerantLess<K> less;
        auto it = map_.lower_bound(key);
        if (it != map_.end() && !less(key, it->first)) {
            result = {it->second, false};
        } else {
            auto placed = map_.emplace_hint(it, key, candidate);
            result = {placed->second, placed->second == candidate};
        }
        exact_.add(bits, result.first);
        return result;
    }

private:
    using Bits = std::array<std::uint32_t, K>;

    // The indices already answered, by the values' exact bits: open
    // addressing in one array, kept at most three quarters full. Most lookups
    // of a mesh are repeats (every corner of a vertex's faces), so this is
    // the hot path.
    class ExactIndex {
    public:
        const std::int32_t* find(const Bits& bits) const
        {
            if (slots_.empty())
                return nullptr;
            for (std::size_t i = hash(bits) & mask();; i = (i + 1) & mask()) {
                const Slot& s = slots_[i];
                if (s.index < 0)
                    return nullptr;
                if (s.bits == bits)
                    return &s.index;
            }
        }

        // Adds bits, which find has just not found, with an index (never negative).
        void add(const Bits& bits, std::int32_t index)
        {
            if (4 * (size_ + 1) > 3 * slots_.size())
                grow();
            place(bits, index);
            ++size_;
        }

    private:
        struct Slot {
            Bits bits{};
            std::int32_t index = -1; // -1: empty
        };

        static std::size_t hash(const Bits& bits)
        {
            std::uint64_t h = 0x9e3779b97f4a7c15ull;
            for (std::uint32_t b : bits) {
                h ^= b;
                h *= 0xff51afd7ed558ccdull;
                h ^= h >> 32;
            }
            return static_cast<std::size_t>(h);
        }

        std::size_t mask() const { return slots_.size() - 1; }

        void place(const Bits& bits, std::int32_t index)
        {
            std::size_t i = hash(bits) & mask();
            while (slots_[i].index >= 0)
                i = (i + 1) & mask();
            slots_[i] = Slot{bits, index};
        }

        void grow()
        {
            std::vector<Slot> old(slots_.empty() ? 64 : 2 * slots_.size());
            old.swap(slots_);
            for (const Slot& s : old)
                if (s.index >= 0)
                    place(s.bits, s.index);
        }

        std::vector<Slot> slots_;
        std::size_t size_ = 0;
    };

    static Bits bitsOf(const Key& key)
    {
        Bits bits;
        for (std::size_t i = 0; i < K; ++i)
            bits[i] = std::bit_cast<std::uint32_t>(key[i]);
        return bits;
    }

    std::map<Key, std::int32_t, TolerantLess<K>> map_;
    ExactIndex exact_;
};
