#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/image/image.h"

namespace vantrel::bench {

// A player-made map as the benchmarks see it: a size x size picture with a few dozen shapes on a
// transparent background (discs, rings, blobs with holes, slanted bars), coloured with
// gradients and with antialiased edges, the same every run.
inline Image MakeMapPicture(int size) {
  Image image(size, size);
  const int cells = 6;
  const double cell = static_cast<double>(size) / cells;
  for (int y = 0; y < size; ++y) {
    const int row = std::min(cells - 1, static_cast<int>(y / cell));
    for (int x = 0; x < size; ++x) {
      const int column = std::min(cells - 1, static_cast<int>(x / cell));
      const double cx = (column + 0.5) * cell, cy = (row + 0.5) * cell;
      const double dx = (x + 0.5 - cx) / cell, dy = (y + 0.5 - cy) / cell;
      const double r = std::sqrt(dx * dx + dy * dy);
      const double angle = std::atan2(dy, dx);
      // Signed distance-like value, in cell units: positive inside the shape.
      double inside = 0.0;
      switch ((row * cells + column) % 4) {
        case 0:  // disc
          inside = 0.42 - r;
          break;
        case 1:  // ring
          inside = std::min(0.44 - r, r - 0.22);
          break;
        case 2: {  // wobbly blob with two holes
          double h1 = std::hypot(dx + 0.15, dy), h2 = std::hypot(dx - 0.18, dy + 0.05);
          inside = std::min({0.36 + 0.06 * std::sin(5 * angle) - r, h1 - 0.08, h2 - 0.06});
          break;
        }
        default: {  // slanted bar
          double along = dx * 0.8 + dy * 0.6, across = -dx * 0.6 + dy * 0.8;
          inside = std::min(0.4 - std::abs(along), 0.07 - std::abs(across));
          break;
        }
      }
      const double coverage = std::clamp(0.5 + inside * cell, 0.0, 1.0);
      std::uint8_t* p = image.pixel(x, y);
      p[0] = static_cast<std::uint8_t>(40 + 200 * x / size);
      p[1] = static_cast<std::uint8_t>(60 + 150 * y / size);
      p[2] = static_cast<std::uint8_t>(90 + (40 * (row + column)) % 160);
      p[3] = static_cast<std::uint8_t>(std::lround(coverage * 255));
    }
  }
  return image;
}

}  // namespace vantrel::bench
