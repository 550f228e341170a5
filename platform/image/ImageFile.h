#pragma once
// Reads a picture file (PNG, JPEG, BMP, GIF) into RGBA pixels.
#include <optional>
#include <string>

#include "platform/engine/View.h"  // Image

namespace qv {

// nullopt when the file is missing, not a picture, or larger than the limit
// (pictures come from outside; a huge one must not exhaust memory).
std::optional<Image> readImageFile(const std::string& path, int maxSide = 8192);

// The local path named by a text the user copied: a plain absolute path or a
// "file://" URI (percent-decoded); the first line only. nullopt otherwise.
std::optional<std::string> localPathFromText(const std::string& text);

}  // namespace qv
