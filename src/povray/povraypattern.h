#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "povray/povraytransform.h"

// The pattern of function { pattern { ... } }: a value from 0 to 1 at any
// point. The documented patterns are evaluated exactly; the noise-based
// ones use this reader's own noise (`approximated`).
struct PovrayPattern {
    enum Kind { Gradient, Planar, Spherical, Boxed, Onion, Checker, Cylindrical, Radial, Noise };

    Kind kind = Noise;
    double direction[3] = {1, 0, 0}; // gradient: unit
    PovrayTransform toPattern;       // from a point of the scene into the pattern (its modifiers undone)
    double turbulence[3] = {0, 0, 0};
    int octaves = 6;
    double lambda = 2.0, omega = 0.5;
    // What is approximated, with the place it was written ("file:line:col"),
    // for a warning when the pattern is first evaluated.
    std::vector<std::pair<std::string, std::string>> approximations;

    // The kind for a pattern keyword; false for one that is not evaluated
    // exactly (taken as Noise).
    static bool kindOf(const std::string& word, Kind& kind);
    double at(const double p[3]) const;
};
