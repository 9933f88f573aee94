#pragma once

// How many progress steps building a scene takes: one per child of every
// group that is built and one per merge of a child's tree into the group's
// result, each group counted once however often it is referred to (a group
// caches its tree). A child that builds no tree is not merged, so a build
// may end short of the count.

#include <cstddef>

class CsgObject;

std::size_t countBuildSteps(const CsgObject& root);
