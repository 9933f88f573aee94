#include "face/maximalareasplit.h"

#include "util/assertion.h"

Plane MaximalAreaSplit::getSplitter(const FaceListImpl& f, int /*depth*/)
{
    FF_ASSERT(!f.empty(), "MaximalAreaSplit::getSplitter(): face list is empty.");
    const FaceImpl* best = f.front().get();
    float max = 0.0f;
    for (const Face& face : f) {
        const float w = face->areaWeight();
        if (w > max) {
            max = w;
            best = face.get();
        }
    }
    return best->plane();
}
