#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/image/image.h"
#include "platform/image/png_codec.h"

namespace vantrel {

// Pictures other programs hand the game: PNG through libpng, and the formats photos and
// drawings come in (JPEG, BMP, GIF) through SDL_image. A header's size is checked against the
// limits before anything is decoded, whatever the format.
class PictureDecoder {
 public:
  // The picture as 8-bit straight RGBA; empty on any fault, *error then says what in words a
  // player can read.
  static std::optional<Image> Decode(std::string_view bytes, std::string* error = nullptr,
                                     const PngLimits& limits = {});

  enum class Format { Unknown, Png, Jpeg, Bmp, Gif };
  static Format Sniff(std::string_view bytes);
  // The size a header claims; empty when the header is cut short or names no size.
  struct Size {
    int width = 0;
    int height = 0;
  };
  static std::optional<Size> HeaderSize(std::string_view bytes, Format format);
};

}  // namespace vantrel
