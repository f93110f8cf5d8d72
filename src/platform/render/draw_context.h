#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/render/geometry.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_FRect;
struct SDL_Rect;
struct SDL_Surface;

namespace vantrel {

class Texture;

// Hands drawing to SDL in as few calls as possible, around the faults of its software
// renderer (SDL 2.26): consecutive triangles with the same texture and blending go out together
// in one geometry call; axis-aligned pictures go out as texture copies, which are several times
// faster; triangles are kept within the target and small, and no two in a row share corners
// (SDL's own conversion of such pairs into copies crashes on large pictures).
class DrawBatch {
 public:
  enum class Blend { Opaque, Alpha, Additive };

  // `software`: SDL's software renderer, where scaled opaque copies are fastest unfiltered.
  // `screen`: the surface that renderer draws into when it is the target, for the copies done
  // here rather than by SDL (null: SDL does them all).
  DrawBatch(SDL_Renderer* renderer, bool software, SDL_Surface* screen = nullptr)
      : _renderer(renderer), _software(software), _screen(screen) {}
  ~DrawBatch() { Flush(); }
  DrawBatch(const DrawBatch&) = delete;
  DrawBatch& operator=(const DrawBatch&) = delete;

  // `pixels` are target pixels; three vertices a triangle, texture coordinates within 0-1.
  void Add(SDL_Texture* texture, Blend blend, std::span<const WorldVertex> pixels);
  // A picture copied into an axis-aligned rectangle: `uv0` at the rectangle's top-left corner
  // `p0`, `uv1` at its bottom-right corner `p1` (a mirrored picture has uv1 < uv0).
  void Copy(SDL_Texture* texture, Blend blend, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1,
            const Color& color);
  void Flush();
  bool software() const { return _software; }

  int draw_calls() const { return _draw_calls; }
  int triangles() const { return _triangles; }

 private:
  struct Vertex {
    float x, y;
    unsigned char r, g, b, a;
    float u, v;
  };
  void SnapToPixels(SDL_FRect& dst) const;
  // An opaque, unmodulated copy onto the screen surface done here: true when it was.
  bool CopyToScreen(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst);
  SDL_Renderer* _renderer;
  bool _software;
  SDL_Surface* _screen;
  std::vector<std::uint32_t> _columns;
  SDL_Texture* _texture = nullptr;
  Blend _blend = Blend::Alpha;
  std::vector<Vertex> _vertices;
  int _draw_calls = 0;
  int _triangles = 0;
};

// What a renderer draws with: the map from its coordinates (world units, or interface pixels)
// to target pixels, and the batch. Valid only during the renderer's drawing pass.
class DrawContext {
 public:
  // The target is `width` x `height` pixels; what falls outside is clipped away.
  DrawContext(const Affine2& to_pixels, float pixels_per_unit, int width, int height,
              DrawBatch& batch)
      : _to_pixels(to_pixels),
        _pixels_per_unit(pixels_per_unit),
        _width(static_cast<float>(width)),
        _height(static_cast<float>(height)),
        _batch(batch) {}

  const Affine2& to_pixels() const { return _to_pixels; }
  // Target pixels per unit of the coordinates drawn in (for crisp text and SVG rasters).
  float pixels_per_unit() const { return _pixels_per_unit; }
  // The target's size in pixels.
  float width() const { return _width; }
  float height() const { return _height; }

  // Triangles by index (three a triangle). A null texture draws plain colour. A texture with
  // WrapMode::Repeat (or any texture with `repeat`) repeats where the coordinates leave 0-1;
  // otherwise they are clamped.
  void DrawTriangles(const Texture* texture, bool additive, std::span<const WorldVertex> vertices,
                     std::span<const int> indices, bool repeat = false);
  // Two triangles: corners in order around the quad (0-1-2, 0-2-3).
  void DrawQuad(const Texture* texture, bool additive, const WorldVertex corners[4]);

 private:
  // Two triangles that make an upright rectangle with an upright picture: copied, true.
  bool TryCopy(const Texture* texture, SDL_Texture* sdl, DrawBatch::Blend blend, bool repeat,
               const WorldVertex* a, const WorldVertex* b);
  void CopyTiled(SDL_Texture* sdl, DrawBatch::Blend blend, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1,
                 const Color& color);
  // A copy that may reach past the target: SDL's software renderer stretches a copy that does
  // so through a slow path several times slower, so only the whole texels inside go as a copy
  // and the thin ring around them as triangles.
  void CopyClipped(SDL_Texture* sdl, DrawBatch::Blend blend, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1,
                   const Color& color);

  Affine2 _to_pixels;
  float _pixels_per_unit;
  float _width, _height;
  DrawBatch& _batch;
  std::vector<WorldVertex> _tris;
  std::vector<WorldVertex> _scratch;
  std::vector<WorldVertex> _clipped;
  std::vector<WorldVertex> _small;
  std::vector<WorldVertex> _tiles;
};

}  // namespace vantrel
