/*
 * Converts between pixel buffers and PNG bytes with libpng's simplified png_image interface. Both
 * encodePng overloads go through encode and differ only in format and bytes per pixel; writePng
 * adds the file write, and decodePngRgb goes the other way. libpng failures become a PngError
 * carrying its message.
 */
#include "platform/image/Png.h"

#include <png.h>

#include <cstring>

#include "platform/storage/Files.h"

namespace qv {
namespace {

std::vector<uint8_t> encode(int width, int height, int colorType, int channels,
                            const std::vector<uint8_t>& pixels) {
    // libpng gets only a pointer and a stride, so it would read past the end of a short buffer. A
    // 10 by 2 RGBA picture needs exactly 80 bytes.
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<size_t>(width) * height * channels)
        throw PngError("picture size does not match its pixels");
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = colorType;
    png_alloc_size_t size = 0;
    const png_int_32 stride = width * channels;
    // With a null buffer this call only computes the size needed; the second call fills the buffer
    // and sets size to the bytes used.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), stride, nullptr))
        throw PngError(std::string("PNG encoding failed: ") + image.message);
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), stride, nullptr))
        throw PngError(std::string("PNG encoding failed: ") + image.message);
    out.resize(size);
    return out;
}

}  // namespace

std::vector<uint8_t> encodePng(const RgbPicture& p) {
    return encode(p.width, p.height, PNG_FORMAT_RGB, 3, p.rgb);
}

std::vector<uint8_t> encodePng(const Image& img) {
    return encode(img.width, img.height, PNG_FORMAT_RGBA, 4, img.rgba);
}

void writePng(const std::string& path, const RgbPicture& picture) {
    files::writeBytes(path, encodePng(picture));
}

RgbPicture decodePngRgb(const std::vector<uint8_t>& png) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        throw PngError(std::string("not a PNG picture: ") + image.message);
    image.format = PNG_FORMAT_RGB;
    RgbPicture p;
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    // PNG_IMAGE_SIZE depends on the format, so that is set first. resize() fills with zeros, and
    // with no background given libpng blends transparent pixels onto them, that is, onto black.
    p.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        throw PngError(std::string("PNG decoding failed: ") + image.message);
    }
    return p;
}

}  // namespace qv
