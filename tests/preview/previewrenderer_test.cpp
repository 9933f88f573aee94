// The preview picture: size, the three visible faces of a box in three
// shades, hidden faces kept hidden whatever the drawing order, the inside of
// a surface tinted, the camera fitted to the bounds, and the PNG it is
// written as.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "io/tempdir.h"
#include "preview/previewcamera.h"
#include "preview/previewrenderer.h"
#include "support/meshfixtures.h"

namespace {

using Rgb = std::array<std::uint8_t, 3>;
// Compared exactly with rendered pixels, so it must equal the colour the renderer leaves where
// nothing is drawn.
const Rgb background{246, 246, 246};

// Projects a point of the model to the screen and cuts the result to whole pixels. The camera must
// have been built from the same bounds and picture size as the image, or the wrong pixel is read.
Rgb at(const PreviewImage& image, const PreviewCamera& camera, std::array<float, 3> p)
{
    const ScreenPoint s = camera.project(p);
    return image.pixel(int(s.x), int(s.y));
}

// The three faces the camera sees: +x, +y and -z (the front).
const std::array<float, 3> visibleCentres[3] = {{1, 0.5f, 0.5f}, {0.5f, 1, 0.5f}, {0.5f, 0.5f, 0}};

TEST(Preview, UnitBoxShowsThreeFacesInThreeShades)
{
    const IndexedMesh box = meshfixture::box({0, 0, 0}, {1, 1, 1});
    const PreviewImage image = renderPreview(box);
    ASSERT_EQ(image.width, PREVIEW_WIDTH);
    ASSERT_EQ(image.height, PREVIEW_HEIGHT);
    ASSERT_EQ(image.rgb.size(), std::size_t(PREVIEW_WIDTH) * PREVIEW_HEIGHT * 3);

    const PreviewCamera camera({0, 0, 0}, {1, 1, 1}, image.width, image.height);
    // A set drops equal colours, so three entries mean that no two faces share a shade.
    std::set<Rgb> shades;
    for (const auto& centre : visibleCentres) {
        const Rgb c = at(image, camera, centre);
        EXPECT_NE(c, background);
        EXPECT_GT(c[2], c[0]) << "the outside is drawn in the cool colour";
        shades.insert(c);
    }
    EXPECT_EQ(shades.size(), 3u);
    for (auto [x, y] : {std::pair{0, 0}, {PREVIEW_WIDTH - 1, 0}, {0, PREVIEW_HEIGHT - 1}})
        EXPECT_EQ(image.pixel(x, y), background);
}

TEST(Preview, HiddenFacesStayHiddenInAnyDrawingOrder)
{
    const IndexedMesh box = meshfixture::box({0, 0, 0}, {1, 1, 1});
    IndexedMesh reversed;
    // Corners refer to these shared arrays, so copying them whole keeps the references valid while
    // the polygons change places.
    reversed.positions = box.positions;
    reversed.normals = box.normals;
    // Tests before it decrements, so the unsigned index runs from the last polygon down to 0
    // without wrapping. The corners keep their order within a polygon, so its facing does not
    // change.
    for (std::size_t i = box.polygonCount(); i-- > 0;) {
        for (const MeshCorner& c : box.polygon(i))
            reversed.corners.push_back(c);
        reversed.endPolygon();
    }
    EXPECT_EQ(renderPreview(reversed).rgb, renderPreview(box).rgb);
}

TEST(Preview, TheInsideOfASurfaceIsTinted)
{
    // Inside out: every polygon reversed and its normal turned, so the
    // faces nearest the camera show their backs.
    IndexedMesh box = meshfixture::box({0, 0, 0}, {1, 1, 1});
    // Polygon i owns the corners from polygonStarts[i] up to, but not including, polygonStarts[i +
    // 1]; reversing just that range flips its winding and leaves its neighbours alone.
    for (std::size_t i = 0; i < box.polygonCount(); ++i)
        std::reverse(box.corners.begin() + box.polygonStarts[i],
                     box.corners.begin() + box.polygonStarts[i + 1]);
    for (auto& n : box.normals)
        n = {-n[0], -n[1], -n[2]};
    const PreviewImage image = renderPreview(box);
    const PreviewCamera camera({0, 0, 0}, {1, 1, 1}, image.width, image.height);
    for (const auto& centre : visibleCentres) {
        const Rgb c = at(image, camera, centre);
        // Red above blue is the opposite of the outside's colour, tested at the same three points.
        EXPECT_GT(c[0], c[2]);
    }
}

TEST(Preview, CameraFitsTheBoundsWithAMargin)
{
    // A wide box, a tall one and a tiny one, so that either direction may limit the fit and the
    // scale must follow the size.
    for (const auto& high : {std::array<float, 3>{10, 1, 1}, {1, 6, 1}, {0.001f, 0.001f, 0.001f}}) {
        SCOPED_TRACE(high[0]);
        const PreviewImage image = renderPreview(meshfixture::box({0, 0, 0}, high));
        // The box of drawn pixels starts inside out; if nothing is drawn, x1 stays -1 and the
        // assert below stops the test.
        int x0 = image.width, x1 = -1, y0 = image.height, y1 = -1;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (image.pixel(x, y) != background) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        ASSERT_GE(x1, 0);
        // Strict limits: at least one row or column of background must remain on all four sides.
        EXPECT_GT(x0, 0);
        EXPECT_GT(y0, 0);
        EXPECT_LT(x1, image.width - 1);
        EXPECT_LT(y1, image.height - 1);
        // One direction is filled up to the margin.
        EXPECT_TRUE(x1 - x0 > image.width * 0.8 || y1 - y0 > image.height * 0.8)
            << x0 << " " << x1 << " " << y0 << " " << y1;
    }
}

TEST(Preview, EmptyMeshGivesABlankPicture)
{
    const PreviewImage image = renderPreview(IndexedMesh());
    for (int y = 0; y < image.height; y += 7)
        for (int x = 0; x < image.width; x += 7)
            ASSERT_EQ(image.pixel(x, y), background);
}

TEST(Preview, WrittenAsAPngThatReadsBackTheSame)
{
    TempDir dir;
    const IndexedMesh box = meshfixture::box({-1, 0, 2}, {1, 3, 4});
    writePreviewFile(dir.file("box.png"), box);
    const std::string bytes = readAll(dir.file("box.png"));
    // The eight bytes of the PNG signature, checked apart from the decoder.
    ASSERT_EQ(bytes.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    const PreviewImage read = decodePng(bytes);
    EXPECT_EQ(read.width, PREVIEW_WIDTH);
    EXPECT_EQ(read.height, PREVIEW_HEIGHT);
    // PNG is lossless, so a second rendering of the same mesh must match byte for byte.
    EXPECT_EQ(read.rgb, renderPreview(box).rgb);

    // A missing directory makes the write fail, and it must not be created on the way.
    EXPECT_THROW(writePreviewFile(dir.file("missing/box.png"), box), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}

} // namespace
