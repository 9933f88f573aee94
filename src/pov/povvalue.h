#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CsgObject;

enum PovValueKind : int32_t {
    VALUE_UNDEFINED = 0,
    VALUE_REAL = 1,
    VALUE_OBJECT = 2,
    VALUE_VECTOR = 3,
    VALUE_RESERVED = 4,
};

// The value of a symbol. Only the member that the kind names is meaningful;
// the object is not owned (declared objects belong to the scene).
struct PovValue {
    int32_t kind = VALUE_UNDEFINED;
    CsgObject* object = nullptr;
    std::vector<float> vector;
    double real = 0.0;
    std::string name; // for VALUE_RESERVED: the word itself

    static PovValue ofReal(double value)
    {
        PovValue v;
        v.kind = VALUE_REAL;
        v.real = value;
        return v;
    }
    static PovValue ofVector(std::vector<float> value)
    {
        PovValue v;
        v.kind = VALUE_VECTOR;
        v.vector = std::move(value);
        return v;
    }
    static PovValue ofObject(CsgObject* value)
    {
        PovValue v;
        v.kind = VALUE_OBJECT;
        v.object = value;
        return v;
    }
    static PovValue reserved(std::string word)
    {
        PovValue v;
        v.kind = VALUE_RESERVED;
        v.name = std::move(word);
        return v;
    }
};
