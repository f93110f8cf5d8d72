#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/image/image.h"

namespace vantrel {

// Most photos and drawings have no transparent pixels, so the whole picture would be one wall.
// Clearing the background makes transparent the pixels reached from the border through colours
// within `tolerance` (per channel, 0..255) of the border's most common colour; what the
// background surrounds but does not reach (a shape's inside) keeps its colour. Returns how many
// pixels were cleared.
inline constexpr int DEFAULT_BACKGROUND_TOLERANCE = 40;
std::size_t ClearBackground(Image& picture, int tolerance = DEFAULT_BACKGROUND_TOLERANCE);
// The same with the background's colour given (red, green, blue).
using Rgb = std::array<std::uint8_t, 3>;
std::size_t ClearBackground(Image& picture, Rgb colour, int tolerance);

// What to do with a picture's background when it becomes a map: "keep" it, clear it when the
// picture has almost no transparent pixels ("auto"), or clear a given colour ("RRGGBB" or
// "#RRGGBB", then optionally ",TOLERANCE" from 0 to 255).
struct BackgroundChoice {
  enum class Kind { Keep, Auto, Colour };
  Kind kind = Kind::Keep;
  Rgb colour{};
  int tolerance = DEFAULT_BACKGROUND_TOLERANCE;
};
std::optional<BackgroundChoice> ParseBackgroundChoice(const std::string& text);
// Applies the choice; the number of pixels cleared.
std::size_t ApplyBackgroundChoice(Image& picture, const BackgroundChoice& choice);

// Below this share of transparent pixels a picture counts as having no background cut out.
inline constexpr double ALMOST_OPAQUE = 0.01;

// The share of the picture's pixels that are at least half transparent, 0..1.
double TransparentShare(const Image& picture);

}  // namespace vantrel
