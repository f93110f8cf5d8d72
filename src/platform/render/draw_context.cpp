#include "platform/render/draw_context.h"

#include <SDL.h>

#include "platform/render/texture.h"

namespace vantrel {

void DrawBatch::Add(SDL_Texture* texture, bool additive, std::span<const WorldVertex> pixels) {
  if (pixels.empty()) return;
  if (texture != _texture || additive != _additive) {
    Flush();
    _texture = texture;
    _additive = additive;
  }
  for (const WorldVertex& p : pixels) {
    _vertices.push_back({p.position.x, p.position.y, Color::ToByte(p.color.r),
                         Color::ToByte(p.color.g), Color::ToByte(p.color.b),
                         Color::ToByte(p.color.a), p.uv.x, p.uv.y});
  }
}

void DrawBatch::Flush() {
  if (_vertices.empty()) return;
  SDL_BlendMode blend = _additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
  if (_texture) {
    SDL_SetTextureBlendMode(_texture, blend);
  } else {
    SDL_SetRenderDrawBlendMode(_renderer, blend);
  }
  static_assert(sizeof(Vertex) == 20, "packed as SDL_RenderGeometryRaw reads it");
  const Vertex* v = _vertices.data();
  SDL_RenderGeometryRaw(_renderer, _texture, &v->x, sizeof(Vertex),
                        reinterpret_cast<const SDL_Color*>(&v->r), sizeof(Vertex), &v->u,
                        sizeof(Vertex), static_cast<int>(_vertices.size()), nullptr, 0, 0);
  ++_draw_calls;
  _triangles += static_cast<int>(_vertices.size() / 3);
  _vertices.clear();
}

void DrawContext::DrawTriangles(const Texture* texture, bool additive,
                                std::span<const WorldVertex> vertices, std::span<const int> indices,
                                bool repeat) {
  SDL_Texture* sdl = texture ? texture->sdl_texture() : nullptr;
  if (texture && !sdl) return;  // its renderer is gone
  repeat = texture && (repeat || texture->wrap_mode == Texture::WrapMode::Repeat);
  _scratch.clear();
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    WorldVertex tri[3];
    bool ok = true;
    for (int k = 0; k < 3; ++k) {
      int index = indices[i + k];
      if (index < 0 || static_cast<std::size_t>(index) >= vertices.size()) {
        ok = false;
        break;
      }
      tri[k] = vertices[static_cast<std::size_t>(index)];
      tri[k].position = _to_pixels.Apply(tri[k].position);
    }
    if (!ok) continue;  // a bad index skips its triangle, never reads past the vertices
    if (repeat) {
      _tiles.clear();
      SplitToTiles(tri, _tiles);
      _scratch.insert(_scratch.end(), _tiles.begin(), _tiles.end());
    } else {
      _scratch.insert(_scratch.end(), tri, tri + 3);
    }
  }
  _batch.Add(sdl, additive, _scratch);
}

void DrawContext::DrawQuad(const Texture* texture, bool additive, const WorldVertex corners[4]) {
  static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
  DrawTriangles(texture, additive, std::span<const WorldVertex>(corners, 4), kQuad);
}

}  // namespace vantrel
