#pragma once

// Sorting on the pool's threads for long arrays. Only for orders in which no
// two different elements are equivalent (plain values, or keys that end in
// a unique index): then every sort gives the same sequence, so the result
// does not depend on the thread count.

#include <algorithm>
#include <cstddef>
#include <functional>

#include <tbb/parallel_sort.h>

#include "util/parallelwork.h"

inline constexpr std::size_t PARALLEL_SORT_ELEMENTS = 16384;

template <class Iterator, class Less = std::less<>>
void sortTotally(Iterator begin, Iterator end, Less less = Less())
{
    if (static_cast<std::size_t>(end - begin) >= PARALLEL_SORT_ELEMENTS && parallelWorkAllowed())
        tbb::parallel_sort(begin, end, less);
    else
        std::sort(begin, end, less);
}
