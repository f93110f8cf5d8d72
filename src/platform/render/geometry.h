#pragma once

#include <vector>

#include "platform/render/color.h"
#include "platform/transform.h"
#include "platform/vec2.h"

namespace vantrel {

// One corner of a drawn triangle: a position (world units, or screen pixels for the interface),
// a texture coordinate (0-1 across the texture, v from its top) and a colour.
struct WorldVertex {
  Vec2 position;
  Vec2 uv;
  Color color = Color::White();
};

// What a camera shows: its centre, half the view's height in world units (orthographic size),
// the width-over-height aspect, a turn in degrees and the target's size in pixels.
struct CameraView {
  Vec2 center;
  float size = 5.0f;
  float aspect = 16.0f / 9.0f;
  float rotation = 0.0f;
  int pixel_width = 1280;
  int pixel_height = 720;

  // World to target pixels: x to the right, y down from the top-left corner, as SDL draws.
  Affine2 WorldToPixel() const;
  Vec2 ToPixel(Vec2 world) const { return WorldToPixel().Apply(world); }
  Vec2 FromPixel(Vec2 pixel) const { return WorldToPixel().Inverse().Apply(pixel); }
  // Pixels per world unit vertically (the two axes agree when aspect is the target's own).
  float pixels_per_unit() const { return pixel_height / (2.0f * size); }
};

// Interface pixels (y up from the bottom-left) to target pixels (y down).
Affine2 ScreenToPixel(int pixel_height);

// Splits a triangle whose texture coordinates leave the 0-1 square into pieces that each lie in
// one repeat of the texture, with their coordinates moved into 0-1, so a repeating texture tiles
// on renderers that clamp. Appends whole triangles to `out`; a triangle that would need more than
// `max_tiles` pieces is clamped instead (a runaway coordinate must not stall a frame).
void SplitToTiles(const WorldVertex triangle[3], std::vector<WorldVertex>& out,
                  int max_tiles = 4096);

// Clips a triangle (positions in target pixels) to the rectangle 0 <= x <= width,
// 0 <= y <= height, appending whole triangles to `out`: nothing when it lies outside. SDL's
// software renderer loses triangles that reach past the target, so everything is clipped first.
void ClipToTarget(const WorldVertex triangle[3], float width, float height,
                  std::vector<WorldVertex>& out);

// Splits a triangle (in target pixels) into pieces no wider or taller than `max_extent`.
void SubdivideLarge(const WorldVertex triangle[3], float max_extent, std::vector<WorldVertex>& out);

}  // namespace vantrel
