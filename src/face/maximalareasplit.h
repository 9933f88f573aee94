#pragma once

#include "face/splitstrategy.h"

// Splits along the plane of the face with the largest area weight (the first
// such face on ties; the first face when every weight is 0).
class MaximalAreaSplit : public ISplitStrategy {
public:
    // Asserts that the list is not empty.
    Plane getSplitter(const FaceListImpl& faces, int depth) override;
    bool answersByListAlone() const override { return true; }
};
