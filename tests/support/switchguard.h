#pragma once

#include <vector>

#include "util/debugswitches.h"

// Saves every debug switch and puts the saved values back when it goes, so a
// test may change any switch without leaving it changed for the next one.
class SwitchGuard {
public:
    SwitchGuard()
    {
        for (const debug::Switch& s : debug::switches())
            saved_.push_back(*s.value);
    }
    ~SwitchGuard()
    {
        std::size_t i = 0;
        for (const debug::Switch& s : debug::switches())
            *s.value = saved_[i++];
    }
    SwitchGuard(const SwitchGuard&) = delete;
    SwitchGuard& operator=(const SwitchGuard&) = delete;

private:
    std::vector<bool> saved_;
};
