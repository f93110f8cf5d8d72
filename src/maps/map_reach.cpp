/*
 * Judges a map by laying a coarse grid over the picture, closing the cells that are mostly solid,
 * and flood-filling from the start's cell through open neighbours until a cell of the finish
 * rectangle turns up. The grid lives for one call, and the picture is only read.
 */
#include "maps/map_reach.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vantrel {

MapReach CheckMapReach(const Image& picture, float pixels_per_unit, Vec2 start, Vec2 finish_a,
                       Vec2 finish_b) {
  // Without a picture or a usable scale there is nothing to judge, so the map passes. The negated
  // test also catches NaN.
  if (picture.empty() || !(pixels_per_unit > 0.0f)) return MapReach::Ok;
  // A cell is at least one pixel wide, however small the scale.
  const float cell_px = std::max(1.0f, REACH_CELL * pixels_per_unit);
  // One ring of open cells around the picture.
  const int cols = static_cast<int>(std::ceil(picture.width / cell_px)) + 2;
  // A picture 90 pixels high with 20-pixel cells has 5 rows plus 2 for the ring.
  const int rows = static_cast<int>(std::ceil(picture.height / cell_px)) + 2;
  std::vector<std::uint8_t> open(static_cast<std::size_t>(cols) * rows, 1);
  for (int r = 1; r + 1 < rows; ++r) {
    for (int c = 1; c + 1 < cols; ++c) {
      int x0 = static_cast<int>((c - 1) * cell_px), y0 = static_cast<int>((r - 1) * cell_px);
      int x1 = std::min(picture.width, static_cast<int>(c * cell_px));
      int y1 = std::min(picture.height, static_cast<int>(r * cell_px));
      int solid = 0, all = 0;
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x, ++all)
          solid += picture.pixel(x, y)[3] >= 128;
      }
      if (all > 0 && solid * 2 >= all) open[static_cast<std::size_t>(r) * cols + c] = 0;
    }
  }
  // World (y up, from the centre) to grid (row 0 at the picture's top, one ring outside).
  auto cell_of = [&](Vec2 p, int& c, int& r) {
    float px = p.x * pixels_per_unit + picture.width * 0.5f;
    float py = picture.height * 0.5f - p.y * pixels_per_unit;
    // floor sends a point just left of the picture to column 0, where a plain cast would round it
    // into column 1. Points farther out are clamped into the ring.
    c = std::clamp(static_cast<int>(std::floor(px / cell_px)) + 1, 0, cols - 1);
    r = std::clamp(static_cast<int>(std::floor(py / cell_px)) + 1, 0, rows - 1);
  };
  int sc = 0, sr = 0;
  cell_of(start, sc, sr);
  if (!open[static_cast<std::size_t>(sr) * cols + sc]) return MapReach::StartInsideWall;
  int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
  cell_of(finish_a, c0, r0);
  cell_of(finish_b, c1, r1);
  if (c0 > c1) std::swap(c0, c1);
  if (r0 > r1) std::swap(r0, r1);

  std::vector<std::uint8_t> seen(open.size(), 0);
  std::vector<int> stack{sr * cols + sc};
  seen[stack.back()] = 1;
  while (!stack.empty()) {
    int i = stack.back();
    stack.pop_back();
    int c = i % cols, r = i / cols;
    if (c >= c0 && c <= c1 && r >= r0 && r <= r1) return MapReach::Ok;
    const int next[4][2] = {{c - 1, r}, {c + 1, r}, {c, r - 1}, {c, r + 1}};
    for (const auto& n : next) {
      if (n[0] < 0 || n[1] < 0 || n[0] >= cols || n[1] >= rows) continue;
      int j = n[1] * cols + n[0];
      if (seen[j] || !open[j]) continue;
      // Marked when pushed, so a cell enters the stack at most once.
      seen[j] = 1;
      stack.push_back(j);
    }
  }
  return MapReach::FinishUnreachable;
}

}  // namespace vantrel
