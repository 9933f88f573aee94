#pragma once

// Union-find over the indices 0..n-1 of a parent array (parent[i] == i for a
// root). Each set's root is its smallest index, so the grouping does not
// depend on the order of the unions.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace disjointsets {

inline std::int32_t findRoot(std::vector<std::int32_t>& parent, std::int32_t i)
{
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

inline void unite(std::vector<std::int32_t>& parent, std::int32_t a, std::int32_t b)
{
    a = findRoot(parent, a);
    b = findRoot(parent, b);
    if (a != b)
        parent[std::max(a, b)] = std::min(a, b);
}

} // namespace disjointsets
