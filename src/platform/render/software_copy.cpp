/*
 * Copies a rectangle of 32-bit pixels onto another, taking the nearest texel when the sizes
 * differ. The request is checked, then clipped to the target; equal sizes are copied row by row,
 * and other sizes go through a table of source columns worked out once and used for each row. The
 * caller lends that table as `columns`, so its memory can be used again by later calls.
 */
#include "platform/render/software_copy.h"

#include <algorithm>
#include <cstring>

namespace vantrel {

bool CopyOpaqueNearest(const PixelRows& source, PixelRect from, const PixelRows& target,
                       PixelRect to, std::vector<std::uint32_t>& columns) {
  if (from.w <= 0 || from.h <= 0 || to.w <= 0 || to.h <= 0) return false;
  // Reads from the source are not clipped later on, so its rectangle has to lie wholly inside.
  if (from.x < 0 || from.y < 0 || from.x + from.w > source.width ||
      from.y + from.h > source.height || from.w > 0xFFFF || from.h > 0xFFFF || to.w > 0xFFFF ||
      to.h > 0xFFFF) {
    return false;
  }
  // The visible part of the rectangle.
  const int x0 = std::max(to.x, 0), x1 = std::min(to.x + to.w, target.width);
  const int y0 = std::max(to.y, 0), y1 = std::min(to.y + to.h, target.height);
  // Nothing visible counts as done, unlike the refusals above.
  if (x1 <= x0 || y1 <= y0) return true;
  const std::uint8_t* first = source.pixels + static_cast<std::ptrdiff_t>(from.y) * source.pitch +
                              static_cast<std::ptrdiff_t>(from.x) * 4;
  auto out_row = [&](int y) {
    return reinterpret_cast<std::uint32_t*>(target.pixels +
                                            static_cast<std::ptrdiff_t>(y) * target.pitch) +
           x0;
  };
  const auto width = static_cast<std::size_t>(x1 - x0);
  if (from.w == to.w && from.h == to.h) {
    // Unscaled: a plain copy of the rows.
    for (int y = y0; y < y1; ++y) {
      std::memcpy(out_row(y),
                  first + static_cast<std::ptrdiff_t>(y - to.y) * source.pitch + (x0 - to.x) * 4,
                  width * 4);
    }
    return true;
  }
  // SDL's steps: 16.16 fixed point from half a step in, row and column alike.
  const std::uint64_t step_x =
      (static_cast<std::uint64_t>(from.w) << 16) / static_cast<std::uint64_t>(to.w);
  const std::uint64_t step_y =
      (static_cast<std::uint64_t>(from.h) << 16) / static_cast<std::uint64_t>(to.h);
  columns.resize(width);
  // Columns cut off at the left still count as steps. Two texels across four pixels: the step is
  // 32768, positions are 16384, 49152, 81920 and 114688, and the columns 0, 0, 1, 1.
  std::uint64_t at = step_x / 2 + step_x * static_cast<std::uint64_t>(x0 - to.x);
  for (std::size_t i = 0; i < width; ++i, at += step_x)
    columns[i] = static_cast<std::uint32_t>(at >> 16);
  const std::uint32_t* column = columns.data();
  std::uint64_t down = step_y / 2 + step_y * static_cast<std::uint64_t>(y0 - to.y);
  // Null matches no source row, so the first row is always looked up through the table.
  const std::uint32_t* previous = nullptr;
  const std::uint32_t* previous_out = nullptr;
  for (int y = y0; y < y1; ++y, down += step_y) {
    const auto* in = reinterpret_cast<const std::uint32_t*>(
        first + static_cast<std::ptrdiff_t>(down >> 16) * source.pitch);
    std::uint32_t* out = out_row(y);
    if (in == previous) {
      // A row of the picture drawn taller than a pixel: the row above again.
      std::memcpy(out, previous_out, width * 4);
      continue;
    }
    std::size_t i = 0;
    for (; i + 4 <= width; i += 4) {
      out[i] = in[column[i]];
      out[i + 1] = in[column[i + 1]];
      out[i + 2] = in[column[i + 2]];
      out[i + 3] = in[column[i + 3]];
    }
    for (; i < width; ++i)
      out[i] = in[column[i]];
    previous = in;
    previous_out = out;
  }
  return true;
}

}  // namespace vantrel
