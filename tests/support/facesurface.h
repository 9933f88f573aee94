#pragma once

// Face lists as polygon surfaces, so that they are measured by the checks of
// geometrycheck.h.

#include "face/faceimpl.h"
#include "face/facelist.h"
#include "support/geometrycheck.h"

namespace geometrycheck {

inline Surface surfaceOf(const FaceListImpl& faces)
{
    Surface s;
    s.reserve(faces.size());
    for (const Face& f : faces) {
        Polygon& p = s.emplace_back();
        for (const Vertex& v : f->vertices())
            p.push_back({v.x, v.y, v.z});
    }
    return s;
}

inline double enclosedVolume(const FaceListImpl& faces) { return volume(surfaceOf(faces)); }

} // namespace geometrycheck
