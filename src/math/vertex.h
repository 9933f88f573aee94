#pragma once

#include "math/vec3.h"

// A polygon vertex: position, vertex normal and texture coordinates (eight
// floats, in this order). A plain value; compared only through its position.
struct Vertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;    // position
    float nx = 0.0f, ny = 0.0f, nz = 0.0f; // vertex normal, never renormalised here
    float u = 0.0f, v = 0.0f;              // texture coordinates

    constexpr Vertex() = default;
    constexpr Vertex(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr explicit Vertex(const Vec3& position, const Vec3& normal = Vec3(), float u_ = 0.0f,
                              float v_ = 0.0f)
        : x(position.x), y(position.y), z(position.z), nx(normal.x), ny(normal.y), nz(normal.z),
          u(u_), v(v_)
    {
    }

    constexpr Vec3 position() const { return {x, y, z}; }
    constexpr Vec3 normal() const { return {nx, ny, nz}; }
    constexpr void setPosition(const Vec3& p) { x = p.x; y = p.y; z = p.z; }
    constexpr void setNormal(const Vec3& n) { nx = n.x; ny = n.y; nz = n.z; }
};

// Tolerant equality of the positions (Vec3 equality, a's position first).
inline bool operator==(const Vertex& a, const Vertex& b) { return a.position() == b.position(); }
inline bool operator!=(const Vertex& a, const Vertex& b) { return !(a == b); }

// a + t (b - a) on all eight components in single precision; a itself when t
// is 0 within the tolerance, b itself when t is 1 within the tolerance.
Vertex interpolate(const Vertex& a, const Vertex& b, float t);

// The vertex at point p of the segment from a to b: interpolate with t =
// |p - a| / |b - a|; a itself when a and b coincide within the tolerance.
Vertex interpolateAt(const Vec3& p, const Vertex& a, const Vertex& b);
