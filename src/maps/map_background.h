#pragma once

#include <cstddef>

#include "platform/image/image.h"

namespace vantrel {

// Most photos and drawings have no transparent pixels, so the whole picture would be one wall.
// Clearing the background makes transparent the pixels reached from the border through colours
// within `tolerance` (per channel, 0..255) of the border's most common colour; what the
// background surrounds but does not reach (a shape's inside) keeps its colour. Returns how many
// pixels were cleared.
inline constexpr int DEFAULT_BACKGROUND_TOLERANCE = 40;
std::size_t ClearBackground(Image& picture, int tolerance = DEFAULT_BACKGROUND_TOLERANCE);

// The share of the picture's pixels that are at least half transparent, 0..1.
double TransparentShare(const Image& picture);

}  // namespace vantrel
