#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/image/image.h"

namespace vantrel {

// What a decoder accepts before it allocates anything: pictures come from other apps and from
// players, so a header may claim any size. The defaults take a 4096×4096 map with room to spare
// (8192 a side, 32 M pixels: 128 MiB of RGBA at most).
struct PngLimits {
  int max_side = 8192;
  std::int64_t max_pixels = std::int64_t{8192} * 4096;
};

// PNG pictures through libpng. Decoding takes any standard PNG (palette, grey, 16-bit,
// interlaced, with or without transparency) and gives 8-bit straight RGBA; chunks it does not
// know, ours included, are skipped. Encoding writes 8-bit RGBA: signature, IHDR, IDAT, IEND
// (the Up filter, zlib level 4).
class PngCodec {
 public:
  // Empty on any fault (truncated or damaged data, a critical chunk's CRC wrong, a size of 0 or
  // past the limits); *error then says what.
  static std::optional<Image> Decode(std::string_view png, std::string* error = nullptr,
                                     const PngLimits& limits = {});
  static std::optional<std::string> Encode(const Image& image, std::string* error = nullptr);
};

}  // namespace vantrel
