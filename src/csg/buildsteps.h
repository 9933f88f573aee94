#pragma once

// How many progress steps building a scene takes: one per child of every
// group that is built, each group counted once however often it is referred
// to (a group caches its tree).

#include <cstddef>

class CsgObject;

std::size_t countBuildSteps(const CsgObject& root);
