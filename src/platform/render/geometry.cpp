/*
 * Maps world and interface coordinates to target pixels and cuts triangles into pieces that can be
 * drawn. Clipping to the target and splitting into texture tiles share one path: ClipAgainst trims
 * a polygon against one limit at a time, and Fan turns what is left back into triangles.
 * SubdivideLarge instead halves edges recursively. The three public splitters append to `out`
 * without clearing it, so one list can gather many triangles.
 */
#include "platform/render/geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vantrel {

Affine2 CameraView::WorldToPixel() const {
  // Size and aspect must not be zero, as both divide. With the defaults (size 5, 16:9, 1280x720)
  // both scales are 72, so a point one unit above the centre lands at (640, 288).
  float sx = pixel_width / (2.0f * size * aspect);
  float sy = pixel_height / (2.0f * size);
  // Screen from view: scale, flip y, move the centre to the middle of the target.
  Affine2 to_pixels{sx, 0, 0, -sy, pixel_width * 0.5f, pixel_height * 0.5f};
  // View from world: undo the camera's turn and position.
  Affine2 view = Affine2::TRS({}, -rotation, {1, 1}) * Affine2::TRS(-center, 0, {1, 1});
  return to_pixels * view;
}

Affine2 ScreenToPixel(int pixel_height) {
  // Pixel y is height - y: at height 720, y = 0 maps to 720. The map is its own inverse.
  return {1, 0, 0, -1, 0, static_cast<float>(pixel_height)};
}

namespace {

WorldVertex Mix(const WorldVertex& a, const WorldVertex& b, float t) {
  return {Vec2::Lerp(a.position, b.position, t), Vec2::Lerp(a.uv, b.uv, t),
          Color::Lerp(a.color, b.color, t)};
}

// Keeps the part of the polygon where sign * (coordinate - limit) >= 0; the coordinate is a
// texture coordinate (axis 0, 1) or a position (axis 2, 3).
void ClipAgainst(std::vector<WorldVertex>& poly, std::vector<WorldVertex>& scratch, int axis,
                 float limit, float sign) {
  scratch.clear();
  auto side = [&](const WorldVertex& v) {
    float c = axis == 0 ? v.uv.x : axis == 1 ? v.uv.y : axis == 2 ? v.position.x : v.position.y;
    return sign * (c - limit);
  };
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const WorldVertex& a = poly[i];
    const WorldVertex& b = poly[(i + 1) % poly.size()];
    float da = side(a), db = side(b);
    if (da >= 0) scratch.push_back(a);
    // The edge crosses the limit, so exactly one of da and db is negative and the divisor cannot
    // be zero. From x = -2 to x = 6 with limit 0, t is -2 / -8 = 0.25, which gives x = 0.
    if ((da >= 0) != (db >= 0)) scratch.push_back(Mix(a, b, da / (da - db)));
  }
  poly.swap(scratch);
}

void Fan(const std::vector<WorldVertex>& poly, std::vector<WorldVertex>& out) {
  // A fan from corner 0 needs a convex polygon, which a clipped triangle always is. Five corners
  // give three triangles; fewer than three give none.
  for (std::size_t k = 1; k + 1 < poly.size(); ++k) {
    out.push_back(poly[0]);
    out.push_back(poly[k]);
    out.push_back(poly[k + 1]);
  }
}

}  // namespace

void ClipToTarget(const WorldVertex triangle[3], float width, float height,
                  std::vector<WorldVertex>& out) {
  float xmin = std::min({triangle[0].position.x, triangle[1].position.x, triangle[2].position.x});
  float xmax = std::max({triangle[0].position.x, triangle[1].position.x, triangle[2].position.x});
  float ymin = std::min({triangle[0].position.y, triangle[1].position.y, triangle[2].position.y});
  float ymax = std::max({triangle[0].position.y, triangle[1].position.y, triangle[2].position.y});
  // An infinite corner makes this sum infinite or NaN, and no crossing point could be computed
  // from it.
  if (!std::isfinite(xmin + xmax + ymin + ymax)) return;
  if (xmax < 0 || ymax < 0 || xmin > width || ymin > height) return;
  if (xmin >= 0 && ymin >= 0 && xmax <= width && ymax <= height) {
    out.insert(out.end(), triangle, triangle + 3);
    return;
  }
  std::vector<WorldVertex> poly(triangle, triangle + 3), scratch;
  // Axis 2 is x and 3 is y; sign 1 keeps what lies above the limit, -1 what lies below. The boxes
  // may overlap while the triangle misses the target, and then fewer than three corners remain.
  ClipAgainst(poly, scratch, 2, 0.0f, 1.0f);
  ClipAgainst(poly, scratch, 2, width, -1.0f);
  ClipAgainst(poly, scratch, 3, 0.0f, 1.0f);
  ClipAgainst(poly, scratch, 3, height, -1.0f);
  if (poly.size() >= 3) Fan(poly, out);
}

void SubdivideLarge(const WorldVertex triangle[3], float max_extent,
                    std::vector<WorldVertex>& out) {
  float xmin = std::min({triangle[0].position.x, triangle[1].position.x, triangle[2].position.x});
  float xmax = std::max({triangle[0].position.x, triangle[1].position.x, triangle[2].position.x});
  float ymin = std::min({triangle[0].position.y, triangle[1].position.y, triangle[2].position.y});
  float ymax = std::max({triangle[0].position.y, triangle[1].position.y, triangle[2].position.y});
  if ((xmax - xmin <= max_extent && ymax - ymin <= max_extent) || !(max_extent > 1.0f)) {
    out.insert(out.end(), triangle, triangle + 3);
    return;
  }
  const WorldVertex& a = triangle[0];
  const WorldVertex& b = triangle[1];
  const WorldVertex& c = triangle[2];
  WorldVertex ab = Mix(a, b, 0.5f), bc = Mix(b, c, 0.5f), ca = Mix(c, a, 0.5f);
  // Three corner pieces and the middle one, all wound like the original and half its extent. A
  // 1000 by 600 triangle with a limit of 300 is split twice, into 16 pieces.
  const WorldVertex parts[4][3] = {{a, ab, ca}, {ab, b, bc}, {ca, bc, c}, {ab, bc, ca}};
  for (const auto& p : parts)
    SubdivideLarge(p, max_extent, out);
}

void SplitToTiles(const WorldVertex triangle[3], std::vector<WorldVertex>& out, int max_tiles) {
  float umin = std::min({triangle[0].uv.x, triangle[1].uv.x, triangle[2].uv.x});
  float umax = std::max({triangle[0].uv.x, triangle[1].uv.x, triangle[2].uv.x});
  float vmin = std::min({triangle[0].uv.y, triangle[1].uv.y, triangle[2].uv.y});
  float vmax = std::max({triangle[0].uv.y, triangle[1].uv.y, triangle[2].uv.y});
  if (!std::isfinite(umin + umax + vmin + vmax)) return;
  // Tiles i with i <= u < i + 1; a coordinate exactly on the far edge belongs to the tile below.
  int i0 = static_cast<int>(std::floor(umin));
  // u from 0.5 to 2.0 gives tiles 0 and 1, not 2. With u = 1.0 at all corners the formula gives 0,
  // below i0 = 1, so max keeps one tile.
  int i1 = std::max(i0, static_cast<int>(std::ceil(umax)) - 1);
  int j0 = static_cast<int>(std::floor(vmin));
  int j1 = std::max(j0, static_cast<int>(std::ceil(vmax)) - 1);
  long long tiles = static_cast<long long>(i1 - i0 + 1) * (j1 - j0 + 1);
  if (tiles == 1 || tiles > max_tiles) {
    for (int k = 0; k < 3; ++k) {
      WorldVertex v = triangle[k];
      if (tiles == 1) {
        v.uv = {v.uv.x - i0, v.uv.y - j0};
      } else {
        v.uv = {std::clamp(v.uv.x, 0.0f, 1.0f), std::clamp(v.uv.y, 0.0f, 1.0f)};
      }
      out.push_back(v);
    }
    return;
  }
  std::vector<WorldVertex> poly, scratch;
  for (int j = j0; j <= j1; ++j) {
    for (int i = i0; i <= i1; ++i) {
      poly.assign(triangle, triangle + 3);
      ClipAgainst(poly, scratch, 0, static_cast<float>(i), 1.0f);
      ClipAgainst(poly, scratch, 0, static_cast<float>(i + 1), -1.0f);
      ClipAgainst(poly, scratch, 1, static_cast<float>(j), 1.0f);
      ClipAgainst(poly, scratch, 1, static_cast<float>(j + 1), -1.0f);
      if (poly.size() < 3) continue;
      // Moving each piece by its own tile makes the cut at u = 1 read as 1 in tile 0 and as 0 in
      // tile 1, so the texture starts afresh there.
      for (WorldVertex& v : poly)
        v.uv = {v.uv.x - i, v.uv.y - j};
      Fan(poly, out);
    }
  }
}

}  // namespace vantrel
