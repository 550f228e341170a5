/*
 * Turns packed 8-bit RGB pixels into a PNG held in memory. The picture is checked first, then
 * libpng gets a write callback that appends each chunk to a vector, and the header, rows and
 * trailer go through it in that order. Every failure after the write struct exists destroys it
 * before throwing.
 */
#include "contacts/share/Png.h"

#include <png.h>

namespace qv {

namespace {
void appendData(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void noFlush(png_structp) {}
}  // namespace

std::vector<uint8_t> encodePng(const RgbPicture& picture) {
    // Widening to size_t first keeps the product from overflowing int. A 2 x 2 picture needs 12
    // bytes; with fewer, the row loop would read past the buffer.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgb.size() < static_cast<size_t>(picture.width) * picture.height * 3)
        throw PngError("picture has no pixels");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) throw PngError("libpng unavailable");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw PngError("libpng unavailable");
    }
    std::vector<uint8_t> out;
    // libpng reports errors by longjmp; nothing with a destructor lives between
    // here and the end of the encoding except `out`, owned by the caller frame.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw PngError("PNG encoding failed");
    }
    png_set_write_fn(png, &out, appendData, noFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are packed without padding: at width 3 the stride is 9, so row 2 starts at byte 18.
    const size_t stride = static_cast<size_t>(picture.width) * 3;
    for (int y = 0; y < picture.height; ++y)
        png_write_row(png, const_cast<png_bytep>(picture.rgb.data() + y * stride));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace qv
