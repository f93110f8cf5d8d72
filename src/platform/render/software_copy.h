#pragma once

#include <cstdint>
#include <vector>

namespace vantrel {

// 32-bit pixels in rows `pitch` bytes apart.
struct PixelRows {
  std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
};

// A rectangle of whole pixels.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// An opaque copy of `from` (a rectangle of `source`) onto `to` (a rectangle of `target` that may
// reach past its edges), each pixel taking its nearest texel: the same texel, so the same bytes,
// as SDL 2's software renderer picks for an unblended, unmodulated copy. SDL stretches a copy
// that reaches past the target into a scratch picture of the whole rectangle first and copies
// its visible part; this works out the visible pixels only. False, with nothing drawn, when
// `from` is not inside the source or a rectangle is empty (SDL then draws it its own way).
bool CopyOpaqueNearest(const PixelRows& source, PixelRect from, const PixelRows& target,
                       PixelRect to, std::vector<std::uint32_t>& columns);

}  // namespace vantrel
