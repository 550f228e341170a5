/*
 * Loads pictures through stb_image as four-channel pixels and extracts a local file path from
 * copied text; failures of either come back as nullopt.
 */
#include "platform/image/ImageFile.h"

#include <stb/stb_image.h>

#include <cctype>
#include <cstring>
#include <filesystem>

#include "platform/text/PercentCodec.h"

namespace qv {

std::optional<Image> readImageFile(const std::string& path, int maxSide) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    int w = 0, h = 0, channels = 0;
    // Check the size from the header before any pixel is decoded.
    if (!stbi_info(path.c_str(), &w, &h, &channels)) return std::nullopt;
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) return std::nullopt;
    // The 4 asks for RGBA output whatever the file holds; channels receives the file's own count.
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!pixels) return std::nullopt;
    Image image;
    image.width = w;
    image.height = h;
    // Widened before multiplying: 30000 * 30000 * 4 would overflow a 32-bit int.
    image.rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return image;
}

std::optional<std::string> localPathFromText(const std::string& text) {
    std::string line = text.substr(0, text.find_first_of("\r\n"));
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    size_t start = 0;
    while (start < line.size() && std::isspace(static_cast<unsigned char>(line[start]))) ++start;
    line = line.substr(start);
    if (line.rfind("file://", 0) == 0) {
        std::string rest = line.substr(7);
        if (rest.rfind("localhost/", 0) == 0) rest = rest.substr(9);
        line = percentDecode(rest, PercentTable::QueryValue);  // "+" is a plus in a path
    }
    // Tested after decoding, since a NUL would cut the path short as a C string. Relative paths
    // and URIs naming another host fail the slash test.
    if (line.empty() || line[0] != '/' || line.find('\0') != std::string::npos) return std::nullopt;
    return line;
}

}  // namespace qv
