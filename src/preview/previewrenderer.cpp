// Rasterizer: every triangle is projected, then each sample whose centre lies
// inside it (edge functions, either winding) takes the triangle's shade when
// its interpolated depth is nearer than what the sample holds. The result is
// averaged over 2 x 2 samples per pixel.

#include "preview/previewrenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "output/meshloops.h"
#include "output/outputfile.h"
#include "preview/previewcamera.h"

namespace {

constexpr int SAMPLES = 2; // per pixel along each axis
constexpr std::array<double, 3> BACKGROUND{246, 246, 246};
constexpr std::array<double, 3> FRONT{150, 185, 230};
constexpr std::array<double, 3> BACK{230, 150, 120};

std::array<double, 3> normalized(std::array<double, 3> v)
{
    const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A triangle without area has a zero normal; dividing by its length would give NaN.
    if (n == 0)
        return {0, 0, 0};
    return {v[0] / n, v[1] / n, v[2] / n};
}

double dot(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Light from above, a little right and in front, so that the three faces of
// a box the camera sees differ clearly.
const std::array<double, 3> LIGHT = normalized({0.35, 1.0, -0.6});

// The infinite starting depth lets the first triangle that reaches a sample win; covered tells
// drawn samples from background when they are averaged.
struct Sample {
    float depth = std::numeric_limits<float>::infinity();
    std::array<std::uint8_t, 3> colour{};
    bool covered = false;
};

std::array<std::uint8_t, 3> shade(std::array<double, 3> normal, const std::array<double, 3>& towardsViewer)
{
    // A normal pointing away from the viewer means the back is seen. It is turned round so that
    // the light falls on the visible side.
    const bool back = dot(normal, towardsViewer) < 0;
    if (back)
        normal = {-normal[0], -normal[1], -normal[2]};
    // The factor runs from 0.3 for faces turned from the light to 1.0 for faces square to it, so
    // no channel exceeds its base colour: a red of 150 ranges from 45 to 150.
    const double light = 0.3 + 0.7 * std::max(0.0, dot(normal, LIGHT));
    const auto& base = back ? BACK : FRONT;
    return {std::uint8_t(std::lround(base[0] * light)), std::uint8_t(std::lround(base[1] * light)),
            std::uint8_t(std::lround(base[2] * light))};
}

void drawTriangle(const ScreenPoint (&p)[3], const std::array<std::uint8_t, 3>& colour, int width, int height,
                  std::vector<Sample>& samples)
{
    // Twice the signed area; its sign follows the winding. Dividing the edge functions by it makes
    // the weights positive inside for both windings.
    const double area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
    // A triangle seen edge-on covers no sample and would divide by zero.
    if (area == 0 || !std::isfinite(area))
        return;
    // The bounding rectangle is clamped to the buffer, which keeps the sample index below in
    // range.
    const int x0 = std::max(0, int(std::floor(std::min({p[0].x, p[1].x, p[2].x}))));
    const int x1 = std::min(width - 1, int(std::ceil(std::max({p[0].x, p[1].x, p[2].x}))));
    const int y0 = std::max(0, int(std::floor(std::min({p[0].y, p[1].y, p[2].y}))));
    const int y1 = std::min(height - 1, int(std::ceil(std::max({p[0].y, p[1].y, p[2].y}))));
    for (int y = y0; y <= y1; ++y) {
        const double sy = y + 0.5;
        for (int x = x0; x <= x1; ++x) {
            const double sx = x + 0.5;
            double w[3];
            for (int k = 0; k < 3; ++k) {
                const ScreenPoint& a = p[(k + 1) % 3];
                const ScreenPoint& b = p[(k + 2) % 3];
                // The weight of corner k comes from the edge opposite it, and the three add up to
                // 1. With corners (0,0), (4,0), (0,4) the area is 16, and the sample at (0.5,0.5)
                // gets 0.75, 0.125 and 0.125.
                w[k] = ((b.x - a.x) * (sy - a.y) - (b.y - a.y) * (sx - a.x)) / area;
            }
            // A zero weight counts as inside, so a sample exactly on a shared edge is not lost
            // between two triangles.
            if (w[0] < 0 || w[1] < 0 || w[2] < 0)
                continue;
            // Linear weights suffice for the depth because the projection is orthographic, without
            // perspective division.
            const auto depth = float(w[0] * p[0].depth + w[1] * p[1].depth + w[2] * p[2].depth);
            Sample& s = samples[std::size_t(y) * width + x];
            // At equal depth the triangle drawn earlier keeps the sample.
            if (depth < s.depth) {
                s.depth = depth;
                s.colour = colour;
                s.covered = true;
            }
        }
    }
}

} // namespace

PreviewImage renderPreview(const IndexedMesh& mesh, int width, int height)
{
    PreviewImage image;
    image.width = width;
    image.height = height;
    // One value fills all three channels, which works only while BACKGROUND is a neutral grey.
    image.rgb.assign(std::size_t(width) * height * 3, std::uint8_t(BACKGROUND[0]));

    std::array<float, 3> low{}, high{};
    bool any = false;
    forEachTriangle(mesh, [&](std::uint32_t, const MeshTriangle& t) {
        for (std::uint32_t i : t)
            for (int k = 0; k < 3; ++k) {
                const float c = mesh.positions[i][k];
                low[k] = any ? std::min(low[k], c) : c;
                high[k] = any ? std::max(high[k], c) : c;
            }
        any = true;
    });
    // Without triangles there is nothing to fit the camera to, and the plain background is the
    // result.
    if (!any)
        return image;

    // The camera is fitted to the enlarged size, so projected points are in samples, not pixels: a
    // 480 x 360 picture is drawn at 960 x 720.
    const int sw = width * SAMPLES, sh = height * SAMPLES;
    const PreviewCamera camera(low, high, sw, sh);
    std::vector<Sample> samples(std::size_t(sw) * sh);
    forEachTriangle(mesh, [&](std::uint32_t corner, const MeshTriangle& t) {
        const auto n = facetNormal(mesh, corner, t);
        const ScreenPoint p[3] = {camera.project(mesh.positions[t[0]]), camera.project(mesh.positions[t[1]]),
                                  camera.project(mesh.positions[t[2]])};
        drawTriangle(p, shade(normalized({n[0], n[1], n[2]}), camera.towardsViewer()), sw, sh, samples);
    });

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double sum[3] = {0, 0, 0};
            for (int dy = 0; dy < SAMPLES; ++dy)
                for (int dx = 0; dx < SAMPLES; ++dx) {
                    const Sample& s = samples[std::size_t(y * SAMPLES + dy) * sw + x * SAMPLES + dx];
                    // Uncovered samples add the background, which softens outlines. One sample of
                    // red 150 among three of 246 gives 888 / 4 = 222.
                    for (int k = 0; k < 3; ++k)
                        sum[k] += s.covered ? s.colour[k] : BACKGROUND[k];
                }
            for (int k = 0; k < 3; ++k)
                image.rgb[(std::size_t(y) * width + x) * 3 + k] =
                    std::uint8_t(std::lround(sum[k] / (SAMPLES * SAMPLES)));
        }
    return image;
}

void writePreviewFile(const std::string& path, const IndexedMesh& mesh)
{
    // The PNG is complete in memory before writeOutputFile is called, so a failed encoding throws
    // before any output starts.
    writeOutputFile(path, encodePng(renderPreview(mesh)));
}
