/*
 * Draws all pictures once at construction, so showing one only picks a number and shares a ready
 * image; the same picture may come up twice running.
 */
#include "shell/decorations/ImageChanger.h"

#include "shell/decorations/GhostPictures.h"

namespace qv {

ImageChanger::ImageChanger() : random_(std::random_device{}()) {
    for (int i = 0; i < kGhostCount; ++i) Ghost[static_cast<size_t>(i)] = ghostPicture(i + 1);
}

void ImageChanger::onEnable() {
    std::uniform_int_distribution<int> pick(1, kGhostCount);
    shown_ = pick(random_);
    if (GhostImage) GhostImage->image = Ghost[static_cast<size_t>(shown_ - 1)];
}

}  // namespace qv
