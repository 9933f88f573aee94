#pragma once

#include <memory>
#include <string>
#include <vector>

#include "csg/csgobject.h"
#include "povray/povraypattern.h"
#include "povray/povrayspline.h"
#include "povray/povraytransform.h"

struct PovrayValue;

// The elements of a declared array, row-major over its dimensions; an
// element never assigned is null.
struct PovrayArray {
    std::vector<int> sizes;
    std::vector<std::shared_ptr<PovrayValue>> items;
};

// A macro: its parameter names and where its body lies (the token after the
// closing parenthesis of the head up to its #end).
struct PovrayMacro {
    std::string name;
    std::vector<std::string> params;
    std::vector<bool> optional;
    int file = 0;
    size_t bodyStart = 0;
    size_t bodyEnd = 0; // the index of the #end token
};

// Everything an identifier can stand for. Vectors keep 2 to 5 components
// (colours are 5: red, green, blue, filter, transmit). Shapes are kept as a
// prototype that each use clones. Textures, pigments, cameras and the other
// things that decide nothing about the geometry are Opaque with their kind.
struct PovrayValue {
    enum Kind { Float, Vector, Colour, String, Array, Object, Transform, Macro, Opaque };

    Kind kind = Float;
    double number = 0.0;
    std::vector<double> vec;
    std::string text; // a string, or the kind name of an opaque value
    std::shared_ptr<PovrayArray> array;
    std::shared_ptr<const CsgObject> object; // null for a shape that builds nothing
    bool objectIsPlane = false; // the shape (or something in it) is unbounded
    // Warnings about parts of a declared shape that were left out, given
    // (once) where the shape is first used.
    std::shared_ptr<std::vector<std::string>> skips;
    PovrayTransform transform;
    std::shared_ptr<PovrayMacro> macro; // also a function's parameters and body
    bool transformFunction = false;      // function { transform { ... } }: `transform` maps points
    std::shared_ptr<const PovraySpline> spline; // a spline, or function { spline { ... } }
    std::shared_ptr<const PovrayPattern> pattern; // function { pattern { ... } }

    static PovrayValue ofFloat(double f)
    {
        PovrayValue v;
        v.number = f;
        return v;
    }
    static PovrayValue ofVector(std::vector<double> c, Kind k = Vector)
    {
        PovrayValue v;
        v.kind = k;
        v.vec = std::move(c);
        return v;
    }
    static PovrayValue ofString(std::string s)
    {
        PovrayValue v;
        v.kind = String;
        v.text = std::move(s);
        return v;
    }
    static PovrayValue opaque(std::string kindName)
    {
        PovrayValue v;
        v.kind = Opaque;
        v.text = std::move(kindName);
        return v;
    }
    bool isNumeric() const { return kind == Float || kind == Vector || kind == Colour; }
};

// A word for the kind, for messages ("float", "vector", ...).
const char* povrayKindName(const PovrayValue& v);
