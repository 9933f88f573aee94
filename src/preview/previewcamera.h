#pragma once

// The fixed three-quarter view of the preview: an orthographic camera looking
// at the scene from the front right and above (the scene's y is up, z points
// away from the viewer, as in the scene language), fitted so that the
// projected bounding box fills the picture less a margin.

#include <array>

struct ScreenPoint {
    double x = 0;     // pixels from the left
    double y = 0;     // pixels from the top
    double depth = 0; // larger is farther
};

class PreviewCamera {
public:
    // Fitted to the box from low to high, for a picture of width x height.
    PreviewCamera(const std::array<float, 3>& low, const std::array<float, 3>& high, int width, int height);

    ScreenPoint project(const std::array<float, 3>& p) const;

    // Unit vector from the scene towards the viewer.
    const std::array<double, 3>& towardsViewer() const { return back_; }

private:
    std::array<double, 3> right_, up_, back_, centre_;
    double scale_ = 1, halfWidth_ = 0, halfHeight_ = 0;
};
