/*
 * Converts between RGB pictures and PNG bytes with libpng's simplified png_image interface.
 * Encoding runs the writer twice, first without a buffer to learn the size and then to fill it.
 * Decoding reads the header first, so the pixel buffer can be sized before the rows arrive.
 */
#include "preview/previewimage.h"

#include <png.h>

#include <cstring>
#include <stdexcept>

std::string encodePng(const PreviewImage& image)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.rgb.data(), 0, nullptr))
        throw std::runtime_error("unable to encode PNG");
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.rgb.data(), 0, nullptr))
        throw std::runtime_error("unable to encode PNG");
    bytes.resize(size);
    return bytes;
}

PreviewImage decodePng(const std::string& bytes)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        throw std::runtime_error("not a PNG");
    // Must be set before PNG_IMAGE_SIZE, which derives the byte count from it, and before the
    // final read, which converts to it.
    png.format = PNG_FORMAT_RGB;
    PreviewImage image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
        png_image_free(&png);
        throw std::runtime_error("unreadable PNG");
    }
    return image;
}
