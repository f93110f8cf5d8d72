#include "platform/render/draw_context.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/render/software_copy.h"
#include "platform/render/texture.h"

namespace vantrel {

namespace {

// SDL 2.26's software triangles overflow (and crash) on large triangles over large pictures;
// pieces of this size are far from it.
constexpr float kMaxTriangleExtent = 256.0f;
constexpr float kEps = 1e-3f;

SDL_BlendMode SdlBlend(DrawBatch::Blend b) {
  switch (b) {
    case DrawBatch::Blend::Opaque:
      return SDL_BLENDMODE_NONE;
    case DrawBatch::Blend::Additive:
      return SDL_BLENDMODE_ADD;
    default:
      return SDL_BLENDMODE_BLEND;
  }
}

bool Near(float a, float b) {
  return std::fabs(a - b) <= kEps;
}

}  // namespace

void DrawBatch::Add(SDL_Texture* texture, Blend blend, std::span<const WorldVertex> pixels) {
  if (pixels.empty()) return;
  if (texture != _texture || blend != _blend) {
    Flush();
    _texture = texture;
    _blend = blend;
  }
  // SDL refuses a whole call when one coordinate is outside 0-1, even by a rounding error; and
  // it turns two triangles that share corners into a copy, which crashes on large pictures:
  // every other triangle is moved by a 512th of a pixel so none share corners.
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const WorldVertex& p = pixels[i];
    float nudge = ((_vertices.size() / 3) % 2) ? 1.0f / 512.0f : 0.0f;
    _vertices.push_back({p.position.x + nudge, p.position.y, Color::ToByte(p.color.r),
                         Color::ToByte(p.color.g), Color::ToByte(p.color.b),
                         Color::ToByte(p.color.a), std::clamp(p.uv.x, 0.0f, 1.0f),
                         std::clamp(p.uv.y, 0.0f, 1.0f)});
  }
}

void DrawBatch::SnapToPixels(SDL_FRect& dst) const {
  if (!_software) return;
  // The software renderer cuts a copy's position and size to whole pixels apart, so two copies
  // that meet at a fractional edge leave a pixel between them: round both edges instead.
  float x0 = std::round(dst.x), x1 = std::round(dst.x + dst.w);
  float y0 = std::round(dst.y), y1 = std::round(dst.y + dst.h);
  dst = {x0, y0, x1 - x0, y1 - y0};
}

void DrawBatch::Copy(SDL_Texture* texture, Blend blend, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1,
                     const Color& color) {
  Flush();
  Uint8 r = Color::ToByte(color.r), g = Color::ToByte(color.g), b = Color::ToByte(color.b),
        a = Color::ToByte(color.a);
  SDL_FRect dst{p0.x, p0.y, p1.x - p0.x, p1.y - p0.y};
  if (dst.w <= 0 || dst.h <= 0) return;
  ++_draw_calls;
  _triangles += 2;
  if (!texture) {
    SnapToPixels(dst);
    SDL_SetRenderDrawBlendMode(_renderer, SdlBlend(blend));
    SDL_SetRenderDrawColor(_renderer, r, g, b, a);
    SDL_RenderFillRectF(_renderer, &dst);
    return;
  }
  int tw = 0, th = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
  int flip = SDL_FLIP_NONE;
  if (uv1.x < uv0.x) {
    std::swap(uv0.x, uv1.x);
    flip |= SDL_FLIP_HORIZONTAL;
  }
  if (uv1.y < uv0.y) {
    std::swap(uv0.y, uv1.y);
    flip |= SDL_FLIP_VERTICAL;
  }
  // The source must be whole texels: widen it to them and the destination with it, so the
  // picture lands exactly where the coordinates put it.
  float fx0 = uv0.x * tw, fx1 = uv1.x * tw, fy0 = uv0.y * th, fy1 = uv1.y * th;
  if (fx1 - fx0 < 1e-4f || fy1 - fy0 < 1e-4f) return;
  float ix0 = std::floor(fx0 + kEps), ix1 = std::ceil(fx1 - kEps);
  float iy0 = std::floor(fy0 + kEps), iy1 = std::ceil(fy1 - kEps);
  float kx = dst.w / (fx1 - fx0), ky = dst.h / (fy1 - fy0);
  bool fh = flip & SDL_FLIP_HORIZONTAL, fv = flip & SDL_FLIP_VERTICAL;
  float left = (fx0 - ix0) * kx, right = (ix1 - fx1) * kx;
  float top = (fy0 - iy0) * ky, bottom = (iy1 - fy1) * ky;
  dst.x -= fh ? right : left;
  dst.w += left + right;
  dst.y -= fv ? bottom : top;
  dst.h += top + bottom;
  SDL_Rect src{static_cast<int>(ix0), static_cast<int>(iy0), static_cast<int>(ix1 - ix0),
               static_cast<int>(iy1 - iy0)};
  SnapToPixels(dst);
  if (blend == Blend::Opaque && flip == SDL_FLIP_NONE && (r & g & b & a) == 255 &&
      CopyToScreen(texture, src, dst)) {
    return;
  }
  SDL_SetTextureBlendMode(texture, SdlBlend(blend));
  // In software a filtered copy is made by stretching into a scratch picture first, which is
  // also what makes blending fast; an opaque copy is fastest stretched directly.
  SDL_SetTextureScaleMode(
      texture, _software && blend == Blend::Opaque ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  SDL_SetTextureColorMod(texture, r, g, b);
  SDL_SetTextureAlphaMod(texture, a);
  SDL_RenderCopyExF(_renderer, texture, &src, &dst, 0.0, nullptr,
                    static_cast<SDL_RendererFlip>(flip));
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
}

bool DrawBatch::CopyToScreen(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst) {
  // Only where SDL would copy texel for texel onto the whole screen surface: its software
  // renderer drawing there unclipped at scale 1, from a picture it keeps readable (streaming).
  if (!_screen || !_software || SDL_GetRenderTarget(_renderer) ||
      SDL_RenderIsClipEnabled(_renderer))
    return false;
  float sx = 1.0f, sy = 1.0f;
  SDL_RenderGetScale(_renderer, &sx, &sy);
  SDL_Rect viewport{};
  SDL_RenderGetViewport(_renderer, &viewport);
  if (sx != 1.0f || sy != 1.0f || viewport.x != 0 || viewport.y != 0 || viewport.w != _screen->w ||
      viewport.h != _screen->h || _screen->format->format != SDL_PIXELFORMAT_ARGB8888 ||
      SDL_MUSTLOCK(_screen)) {
    return false;
  }
  Uint32 format = 0;
  int access = 0, tw = 0, th = 0;
  if (SDL_QueryTexture(texture, &format, &access, &tw, &th) != 0 ||
      access != SDL_TEXTUREACCESS_STREAMING || format != SDL_PIXELFORMAT_ARGB8888) {
    return false;
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
  // Whatever SDL still holds back is drawn first.
  SDL_RenderFlush(_renderer);
  // SDL takes the rectangle's corner and size, each cut to whole pixels.
  PixelRect to{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
               static_cast<int>(dst.h)};
  bool done = CopyOpaqueNearest(
      {static_cast<std::uint8_t*>(pixels), tw, th, pitch}, {src.x, src.y, src.w, src.h},
      {static_cast<std::uint8_t*>(_screen->pixels), _screen->w, _screen->h, _screen->pitch}, to,
      _columns);
  SDL_UnlockTexture(texture);
  return done;
}

void DrawBatch::Flush() {
  if (_vertices.empty()) return;
  if (_texture) {
    SDL_SetTextureBlendMode(_texture, SdlBlend(_blend));
  } else {
    SDL_SetRenderDrawBlendMode(_renderer, SdlBlend(_blend));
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

bool DrawContext::TryCopy(const Texture* texture, SDL_Texture* sdl, DrawBatch::Blend blend,
                          bool repeat, const WorldVertex* a, const WorldVertex* b) {
  const WorldVertex* v[6] = {a, a + 1, a + 2, b, b + 1, b + 2};
  float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
  for (const WorldVertex* p : v) {
    if (!(p->color == a->color)) return false;
    x0 = std::min(x0, p->position.x);
    x1 = std::max(x1, p->position.x);
    y0 = std::min(y0, p->position.y);
    y1 = std::max(y1, p->position.y);
  }
  if (x1 - x0 < kEps || y1 - y0 < kEps) return false;
  // Every corner on the rectangle's corners, texture coordinates upright (u by x, v by y), and
  // the two triangles covering it without overlap.
  float u_at_x0 = 0, u_at_x1 = 0, v_at_y0 = 0, v_at_y1 = 0;
  bool seen[4] = {false, false, false, false};
  bool have_u0 = false, have_u1 = false, have_v0 = false, have_v1 = false;
  for (const WorldVertex* p : v) {
    bool left = Near(p->position.x, x0), right = Near(p->position.x, x1);
    bool top = Near(p->position.y, y0), bottom = Near(p->position.y, y1);
    if (!(left || right) || !(top || bottom)) return false;
    seen[(right ? 1 : 0) + (bottom ? 2 : 0)] = true;
    auto same = [](bool& have, float& slot, float value) {
      if (!have) {
        have = true;
        slot = value;
        return true;
      }
      return std::fabs(slot - value) < 1e-5f;
    };
    if (!same(left ? have_u0 : have_u1, left ? u_at_x0 : u_at_x1, p->uv.x)) return false;
    if (!same(top ? have_v0 : have_v1, top ? v_at_y0 : v_at_y1, p->uv.y)) return false;
  }
  if (!(seen[0] && seen[1] && seen[2] && seen[3])) return false;
  auto area = [](const WorldVertex* t) {
    return std::fabs(Vec2::Cross(t[1].position - t[0].position, t[2].position - t[0].position));
  };
  float rect = (x1 - x0) * (y1 - y0);
  if (std::fabs(area(a) + area(b) - 2.0f * rect) > 0.01f * rect) return false;

  Vec2 uv0{u_at_x0, v_at_y0}, uv1{u_at_x1, v_at_y1};
  if (!texture) {
    _batch.Copy(nullptr, blend, {x0, y0}, {x1, y1}, uv0, uv1, a->color);
    return true;
  }
  float umin = std::min(uv0.x, uv1.x), umax = std::max(uv0.x, uv1.x);
  float vmin = std::min(uv0.y, uv1.y), vmax = std::max(uv0.y, uv1.y);
  bool inside = umin >= -1e-5f && vmin >= -1e-5f && umax <= 1 + 1e-5f && vmax <= 1 + 1e-5f;
  if (inside) {
    CopyClipped(sdl, blend, {x0, y0}, {x1, y1}, uv0, uv1, a->color);
    return true;
  }
  if (!repeat) return false;
  CopyTiled(sdl, blend, {x0, y0}, {x1, y1}, uv0, uv1, a->color);
  return true;
}

void DrawContext::CopyTiled(SDL_Texture* sdl, DrawBatch::Blend blend, Vec2 p0, Vec2 p1, Vec2 uv0,
                            Vec2 uv1, const Color& color) {
  // Cut the rectangle where the coordinates cross a whole number; each piece is one repeat.
  auto cuts = [](float c0, float c1, std::vector<float>& out) {
    out = {0.0f};
    float lo = std::min(c0, c1), hi = std::max(c0, c1);
    for (float k = std::floor(lo) + 1; k < hi && out.size() < 256; k += 1)
      out.push_back((k - c0) / (c1 - c0));
    out.push_back(1.0f);
    std::sort(out.begin(), out.end());
  };
  std::vector<float> cx, cy;
  cuts(uv0.x, uv1.x, cx);
  cuts(uv0.y, uv1.y, cy);
  for (std::size_t j = 0; j + 1 < cy.size(); ++j) {
    for (std::size_t i = 0; i + 1 < cx.size(); ++i) {
      float ua = uv0.x + (uv1.x - uv0.x) * cx[i], ub = uv0.x + (uv1.x - uv0.x) * cx[i + 1];
      float va = uv0.y + (uv1.y - uv0.y) * cy[j], vb = uv0.y + (uv1.y - uv0.y) * cy[j + 1];
      float tile_u = std::floor(std::min(ua, ub) + 1e-5f),
            tile_v = std::floor(std::min(va, vb) + 1e-5f);
      CopyClipped(sdl, blend, {p0.x + (p1.x - p0.x) * cx[i], p0.y + (p1.y - p0.y) * cy[j]},
                  {p0.x + (p1.x - p0.x) * cx[i + 1], p0.y + (p1.y - p0.y) * cy[j + 1]},
                  {ua - tile_u, va - tile_v}, {ub - tile_u, vb - tile_v}, color);
    }
  }
}

void DrawContext::CopyClipped(SDL_Texture* sdl, DrawBatch::Blend blend, Vec2 p0, Vec2 p1, Vec2 uv0,
                              Vec2 uv1, const Color& color) {
  Vec2 v0{std::max(p0.x, 0.0f), std::max(p0.y, 0.0f)};
  Vec2 v1{std::min(p1.x, _width), std::min(p1.y, _height)};
  if (v1.x <= v0.x || v1.y <= v0.y) return;
  bool whole = v0 == p0 && v1 == p1;
  if (!sdl) {
    _batch.Copy(sdl, blend, p0, p1, uv0, uv1, color);
    return;
  }
  int tw = 0, th = 0;
  SDL_QueryTexture(sdl, nullptr, nullptr, &tw, &th);
  // Texel coordinates along each axis, as a function of the pixel position.
  auto texel = [&](float p, float a, float b, float ua, float ub, int size) {
    return (ua + (ub - ua) * (p - a) / (b - a)) * static_cast<float>(size);
  };
  auto pixel = [&](float t, float a, float b, float ua, float ub, int size) {
    return a + (b - a) * (t / static_cast<float>(size) - ua) / (ub - ua);
  };
  // A rectangle of the picture as triangles, texture coordinates following the positions.
  auto strip = [&](Vec2 a, Vec2 b) {
    if (b.x - a.x <= 1e-4f || b.y - a.y <= 1e-4f) return;
    auto uv = [&](Vec2 p) {
      return Vec2{texel(p.x, p0.x, p1.x, uv0.x, uv1.x, tw) / tw,
                  texel(p.y, p0.y, p1.y, uv0.y, uv1.y, th) / th};
    };
    WorldVertex q[6] = {{a, uv(a), color}, {{b.x, a.y}, uv({b.x, a.y}), color},
                        {b, uv(b), color}, {a, uv(a), color},
                        {b, uv(b), color}, {{a.x, b.y}, uv({a.x, b.y}), color}};
    _small.clear();
    SubdivideLarge(q, kMaxTriangleExtent, _small);
    SubdivideLarge(q + 3, kMaxTriangleExtent, _small);
    _batch.Add(sdl, blend, _small);
  };
  // A copy takes whole texels and widens the picture to them; that is invisible while the
  // widening stays under half a pixel. A stretched part of a texel (the middle of a sliced panel
  // whose borders meet) would spread over its neighbours, so it goes as triangles instead.
  auto spill = [](float t0, float t1, float pixels) {
    float lo = std::min(t0, t1), hi = std::max(t0, t1);
    if (hi - lo < 1e-4f) return 0.0f;
    float k = pixels / (hi - lo);
    return std::max(lo - std::floor(lo + kEps), std::ceil(hi - kEps) - hi) * k;
  };
  bool copy_lands = spill(uv0.x * tw, uv1.x * tw, p1.x - p0.x) < 0.5f &&
                    spill(uv0.y * th, uv1.y * th, p1.y - p0.y) < 0.5f;
  if (!_batch.software()) {
    // Accelerated renderers clip and draw triangles exactly.
    if (copy_lands) {
      _batch.Copy(sdl, blend, p0, p1, uv0, uv1, color);
    } else {
      strip(p0, p1);
    }
    return;
  }
  if (whole && copy_lands) {
    _batch.Copy(sdl, blend, p0, p1, uv0, uv1, color);
    return;
  }
  float tx0 = texel(v0.x, p0.x, p1.x, uv0.x, uv1.x, tw),
        tx1 = texel(v1.x, p0.x, p1.x, uv0.x, uv1.x, tw);
  float ty0 = texel(v0.y, p0.y, p1.y, uv0.y, uv1.y, th),
        ty1 = texel(v1.y, p0.y, p1.y, uv0.y, uv1.y, th);
  // The inner texels, rounded inwards (towards the visible side on each edge).
  auto inward = [](float from, float to) {
    return from < to ? std::pair{std::ceil(from - kEps), std::floor(to + kEps)}
                     : std::pair{std::floor(from + kEps), std::ceil(to - kEps)};
  };
  auto [ix0, ix1] = inward(tx0, tx1);
  auto [iy0, iy1] = inward(ty0, ty1);
  // Where the screen's edge cuts the picture, round outwards instead: what lies beyond is off
  // the screen, and a strip thinner than a pixel there would leave the edge's pixels unfilled.
  auto outward = [](float t, bool up) { return up ? std::ceil(t - kEps) : std::floor(t + kEps); };
  if (v0.x > p0.x) ix0 = outward(tx0, tx0 > tx1);
  if (v1.x < p1.x) ix1 = outward(tx1, tx1 > tx0);
  if (v0.y > p0.y) iy0 = outward(ty0, ty0 > ty1);
  if (v1.y < p1.y) iy1 = outward(ty1, ty1 > ty0);
  Vec2 i0{pixel(ix0, p0.x, p1.x, uv0.x, uv1.x, tw), pixel(iy0, p0.y, p1.y, uv0.y, uv1.y, th)};
  Vec2 i1{pixel(ix1, p0.x, p1.x, uv0.x, uv1.x, tw), pixel(iy1, p0.y, p1.y, uv0.y, uv1.y, th)};
  bool inner = (tx0 < tx1 ? ix1 > ix0 : ix1 < ix0) && (ty0 < ty1 ? iy1 > iy0 : iy1 < iy0);
  // The copy lands on whole pixels; the strips around it meet it there, leaving no pixel out.
  i0 = {std::round(i0.x), std::round(i0.y)};
  i1 = {std::round(i1.x), std::round(i1.y)};
  inner = inner && i1.x > i0.x && i1.y > i0.y;
  if (!inner) {
    i0 = i1 = v0;  // too small for a whole texel: all of it goes as triangles
  } else {
    _batch.Copy(sdl, blend, i0, i1, {ix0 / tw, iy0 / th}, {ix1 / tw, iy1 / th}, color);
  }
  // The ring between the visible rectangle and the inner one, as up to four strips.
  if (!inner) {
    strip(v0, v1);
    return;
  }
  strip(v0, {v1.x, i0.y});            // top
  strip({v0.x, i1.y}, v1);            // bottom
  strip({v0.x, i0.y}, {i0.x, i1.y});  // left
  strip({i1.x, i0.y}, {v1.x, i1.y});  // right
}

void DrawContext::DrawTriangles(const Texture* texture, bool additive,
                                std::span<const WorldVertex> vertices, std::span<const int> indices,
                                bool repeat) {
  SDL_Texture* sdl = texture ? texture->sdl_texture() : nullptr;
  if (texture && !sdl) return;  // its renderer is gone
  repeat = texture && (repeat || texture->wrap_mode == Texture::WrapMode::Repeat);
  _tris.clear();
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    bool ok = true;
    for (int k = 0; k < 3; ++k) {
      int index = indices[i + static_cast<std::size_t>(k)];
      if (index < 0 || static_cast<std::size_t>(index) >= vertices.size()) ok = false;
    }
    if (!ok) continue;  // a bad index skips its triangle, never reads past the vertices
    for (int k = 0; k < 3; ++k) {
      WorldVertex w = vertices[static_cast<std::size_t>(indices[i + static_cast<std::size_t>(k)])];
      w.position = _to_pixels.Apply(w.position);
      _tris.push_back(w);
    }
  }
  bool opaque_texture = !texture || texture->opaque();
  auto blend_of = [&](const WorldVertex* t, int n) {
    if (additive) return DrawBatch::Blend::Additive;
    if (!opaque_texture) return DrawBatch::Blend::Alpha;
    for (int k = 0; k < n; ++k)
      if (t[k].color.a < 1.0f) return DrawBatch::Blend::Alpha;
    return DrawBatch::Blend::Opaque;
  };
  for (std::size_t i = 0; i + 2 < _tris.size(); i += 3) {
    const WorldVertex* tri = &_tris[i];
    if (i + 5 < _tris.size() && TryCopy(texture, sdl, blend_of(tri, 6), repeat, tri, tri + 3)) {
      i += 3;
      continue;
    }
    _clipped.clear();
    ClipToTarget(tri, _width, _height, _clipped);
    _small.clear();
    for (std::size_t k = 0; k + 2 < _clipped.size(); k += 3)
      SubdivideLarge(&_clipped[k], kMaxTriangleExtent, _small);
    _scratch.clear();
    if (repeat) {
      for (std::size_t k = 0; k + 2 < _small.size(); k += 3) {
        _tiles.clear();
        SplitToTiles(&_small[k], _tiles);
        _scratch.insert(_scratch.end(), _tiles.begin(), _tiles.end());
      }
    } else {
      _scratch.swap(_small);
    }
    _batch.Add(sdl, blend_of(tri, 3), _scratch);
  }
}

void DrawContext::DrawQuad(const Texture* texture, bool additive, const WorldVertex corners[4]) {
  static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
  DrawTriangles(texture, additive, std::span<const WorldVertex>(corners, 4), kQuad);
}

}  // namespace vantrel
