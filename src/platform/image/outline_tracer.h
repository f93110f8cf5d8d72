#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/image/image.h"
#include "platform/vec2.h"

namespace vantrel {

// Turns a picture's solid pixels into closed polygon outlines, for colliders.
//
// Solid: a pixel whose alpha is at least ALPHA_THRESHOLD (128), so an antialiased edge becomes a
// wall where it is half covered. Solid pixels that touch only at a corner belong to one shape
// (a wall drawn as a one-pixel staircase stays one wall); empty pixels touching only at a corner
// do not join, so such a gap is no way through.
//
// Tracing follows the cracks between solid and empty pixels, so the exact outline runs along
// pixel edges. Shaping then reads one-pixel staircases as the slanted or curved walls they
// draw (corners where the turns alternate give way to the midpoints of their edges, which
// moves the outline by at most half a pixel) and simplifies with Douglas-Peucker at
// OUTLINE_TOLERANCE (half a pixel). Every wall thus stays within one pixel of the pixels'
// boundary, straight walls keep only their ends, rectangles stay exact, a circle of radius r
// keeps about 5 * sqrt(r) corners (68 for r = 200, against 940 on its pixel edges), and an
// outline never has fewer than three corners, so no shape vanishes.
//
// Outlines are closed implicitly (the last corner joins the first). Outer boundaries and holes
// are separate outlines; the signed area (SignedArea) of an outer boundary is positive and a
// hole's negative, so they add up to the solid area. A shape's outer boundary comes before its
// holes.
inline constexpr std::uint8_t ALPHA_THRESHOLD = 128;
inline constexpr float OUTLINE_TOLERANCE = 0.5f;

// An outline in pixel units: (0, 0) is the picture's top-left corner, x to the right, y down.
using PixelOutline = std::vector<Vec2>;
using OutlinePaths = std::vector<std::vector<Vec2>>;

// One byte per pixel, rows top to bottom, non-zero = solid.
struct MaskView {
  const std::uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  std::ptrdiff_t stride = 0;  // bytes from one row to the next
};

// In pixel units; tolerance 0 gives the exact outlines (every corner, nothing smoothed).
std::vector<PixelOutline> TraceOutlines(MaskView mask, float tolerance = OUTLINE_TOLERANCE);
std::vector<PixelOutline> TraceOutlines(const Image& picture,
                                        std::uint8_t alpha_threshold = ALPHA_THRESHOLD,
                                        float tolerance = OUTLINE_TOLERANCE);

// In world units relative to the picture's centre, y up, at pixels_per_unit picture pixels per
// unit (the picture drawn with its pivot at its centre). Empty when the outlines would need
// more than max_points points in all (a picture of noise); the trace stops there.
std::optional<OutlinePaths> TraceWorldOutlines(const Image& picture, float pixels_per_unit,
                                               std::size_t max_points = SIZE_MAX);

// Shoelace area: positive for outer boundaries, in pixel units and in world units alike (the
// world flips y and the order together).
double SignedArea(const std::vector<Vec2>& path);

}  // namespace vantrel
