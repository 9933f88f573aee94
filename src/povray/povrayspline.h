#pragma once

#include <string>
#include <vector>

// A spline { ... } of the scene language: points keyed by time, evaluated
// at any time as POV-Ray evaluates them.
struct PovraySpline {
    enum Kind { Linear, Quadratic, Cubic, Natural };

    Kind kind = Linear;
    std::vector<double> times;               // ascending
    std::vector<std::vector<double>> points; // all of one size

    // The kind for a keyword (linear_spline, ...); false when it names none.
    static bool kindOf(const std::string& word, Kind& kind);
    // Adds a point, keeping the times in order (a later point at an equal
    // time comes after the earlier one).
    void add(double time, std::vector<double> point);
    // The value at time t; before the first point (the second for a cubic
    // spline) the first value, after the last the last one. Empty when the
    // spline has no point.
    std::vector<double> at(double t) const;
};
