#pragma once

#include "math/vertex.h"

// One triangle of a mesh: three full vertex copies (position, normal, texture
// coordinates) in the order a, b, c.
struct Triangle {
    Vertex a;
    Vertex b;
    Vertex c;
};
