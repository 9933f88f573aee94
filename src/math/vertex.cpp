#include "math/vertex.h"

Vertex interpolate(const Vertex& a, const Vertex& b, float t)
{
    // Parameters at an end within the tolerance snap to that end, so a split
    // never makes a near-duplicate of an existing vertex.
    if (t == 0.0f || math::eq(t, 0.0f))
        return a;
    if (t == 1.0f || math::eq(t, 1.0f))
        return b;
    const auto mix = [t](float p, float q) { return p + t * (q - p); };
    Vertex r;
    r.x = mix(a.x, b.x);
    r.y = mix(a.y, b.y);
    r.z = mix(a.z, b.z);
    r.nx = mix(a.nx, b.nx);
    r.ny = mix(a.ny, b.ny);
    r.nz = mix(a.nz, b.nz);
    r.u = mix(a.u, b.u);
    r.v = mix(a.v, b.v);
    return r;
}

Vertex interpolateAt(const Vec3& p, const Vertex& a, const Vertex& b)
{
    const float len = length(b.position() - a.position());
    if (len == 0.0f || math::eq(len, 0.0f))
        return a;
    return interpolate(a, b, length(p - a.position()) / len);
}
