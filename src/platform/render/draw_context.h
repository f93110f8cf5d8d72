#pragma once

#include <span>
#include <vector>

#include "platform/render/geometry.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace vantrel {

class Texture;

// Collects triangles and hands them to SDL in as few calls as possible: consecutive triangles
// with the same texture and blending go out together.
class DrawBatch {
 public:
  explicit DrawBatch(SDL_Renderer* renderer) : _renderer(renderer) {}
  ~DrawBatch() { Flush(); }
  DrawBatch(const DrawBatch&) = delete;
  DrawBatch& operator=(const DrawBatch&) = delete;

  // `pixels` are target pixels; three vertices a triangle.
  void Add(SDL_Texture* texture, bool additive, std::span<const WorldVertex> pixels);
  void Flush();

  int draw_calls() const { return _draw_calls; }
  int triangles() const { return _triangles; }

 private:
  struct Vertex {
    float x, y;
    unsigned char r, g, b, a;
    float u, v;
  };
  SDL_Renderer* _renderer;
  SDL_Texture* _texture = nullptr;
  bool _additive = false;
  std::vector<Vertex> _vertices;
  int _draw_calls = 0;
  int _triangles = 0;
};

// What a renderer draws with: the map from its coordinates (world units, or interface pixels)
// to target pixels, and the batch. Valid only during the renderer's drawing pass.
class DrawContext {
 public:
  DrawContext(const Affine2& to_pixels, float pixels_per_unit, DrawBatch& batch)
      : _to_pixels(to_pixels), _pixels_per_unit(pixels_per_unit), _batch(batch) {}

  const Affine2& to_pixels() const { return _to_pixels; }
  // Target pixels per unit of the coordinates drawn in (for crisp text and SVG rasters).
  float pixels_per_unit() const { return _pixels_per_unit; }

  // Triangles by index (three a triangle). A null texture draws plain colour. A texture with
  // WrapMode::Repeat (or any texture with `repeat`) repeats where the coordinates leave 0-1;
  // otherwise they are clamped.
  void DrawTriangles(const Texture* texture, bool additive, std::span<const WorldVertex> vertices,
                     std::span<const int> indices, bool repeat = false);
  // Two triangles: corners in order around the quad (0-1-2, 0-2-3).
  void DrawQuad(const Texture* texture, bool additive, const WorldVertex corners[4]);

 private:
  Affine2 _to_pixels;
  float _pixels_per_unit;
  DrawBatch& _batch;
  std::vector<WorldVertex> _scratch;
  std::vector<WorldVertex> _tiles;
};

}  // namespace vantrel
