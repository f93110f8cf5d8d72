/*
 * Turns strings into cached textures and measured sizes, opening the font once per pixel size.
 * Raster clamps the size and, while Animated reports a changing size, swaps in a larger step;
 * Rasterise then returns the cached raster or breaks the lines, draws fill and outline, makes the
 * texture and trims the cache. Cache entries are stamped with _frame, which EndFrame sets, so
 * EndFrame has to run once a frame with numbers rising by one, or movement detection and expiry go
 * wrong.
 */
#include "platform/render/font_library.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/log.h"
#include "platform/render/color.h"
#include "platform/render/draw_context.h"

namespace vantrel {

namespace {
constexpr std::int64_t kKeepFrames = 300;
constexpr std::int64_t kOnceKeepFrames = 2;
constexpr int kMinPixels = 4;
constexpr int kMaxPixels = 512;
// An animated text stays so until its size has held for this many frames.
constexpr std::int64_t kSteadyFrames = 10;
// The sizes an animated text is rasterised at: a fourth of an octave apart, so it is drawn at
// least 84% of the raster's size, and never scaled up.
int AnimationStep(int pixel_size) {
  float step = 8.0f;
  while (step < static_cast<float>(pixel_size) && step < kMaxPixels)
    step *= 1.18920712f;  // 2^(1/4)
  // For 24 the steps pass 22.63 and stop at 26.91, rounded up to 27, so the raster is drawn at
  // 24/27 = 0.89 of its size.
  return std::clamp(static_cast<int>(std::ceil(step)), pixel_size, kMaxPixels);
}
}  // namespace

// A failed TTF_Init clears the path, which makes available() false and Font return null from then
// on.
FontLibrary::FontLibrary(std::filesystem::path font_path) : _font_path(std::move(font_path)) {
  if (TTF_Init() != 0) {
    Log::Error("Text cannot be drawn: {}", TTF_GetError());
    _font_path.clear();
  }
}

FontLibrary::~FontLibrary() {
  _rasters.clear();
  for (auto& [size, font] : _fonts)
    if (font.font) TTF_CloseFont(font.font);
  TTF_Quit();
}

std::filesystem::path FontLibrary::FindDefaultFont() {
  std::vector<std::filesystem::path> candidates;
  if (const char* env = std::getenv("VANTREL_FONT")) candidates.emplace_back(env);
  for (const char* p :
       {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf",
        "/usr/share/fonts/dejavu/DejaVuSans.ttf", "/usr/local/share/fonts/DejaVuSans.ttf"}) {
    candidates.emplace_back(p);
  }
  // With an error_code the check does not throw, so a VANTREL_FONT that is no regular file falls
  // through to the system paths.
  std::error_code ec;
  for (const auto& c : candidates)
    if (std::filesystem::is_regular_file(c, ec)) return c;
  return {};
}

// The font stays owned by the library and is shared by all texts of that size: callers must not
// close it or keep it, as EndFrame closes it once unused for over 300 frames.
TTF_Font* FontLibrary::Font(int pixel_size) {
  if (_font_path.empty()) {
    if (!_warned) Log::Error("No font found: install fonts-dejavu-core or set VANTREL_FONT");
    _warned = true;
    return nullptr;
  }
  pixel_size = std::clamp(pixel_size, kMinPixels, kMaxPixels);
  auto it = _fonts.find(pixel_size);
  if (it != _fonts.end()) {
    it->second.last_used = _frame;
    return it->second.font;
  }
  TTF_Font* font = TTF_OpenFont(_font_path.c_str(), pixel_size);
  if (!font && !_warned) {
    Log::Error("Font {} cannot be opened: {}", _font_path.string(), TTF_GetError());
    _warned = true;
  }
  // A failed open is stored as null too, so later calls do not try the file again each time.
  _fonts[pixel_size] = {font, _frame};
  return font;
}

std::uint32_t FontLibrary::Pack(const Color& c) {
  // Each channel is widened to unsigned 32 bits before its shift, so red's top bit cannot land in
  // a sign bit. Unpack reverses this layout.
  return static_cast<std::uint32_t>(Color::ToByte(c.r)) << 24 |
         static_cast<std::uint32_t>(Color::ToByte(c.g)) << 16 |
         static_cast<std::uint32_t>(Color::ToByte(c.b)) << 8 | Color::ToByte(c.a);
}

namespace {
SDL_Color Unpack(std::uint32_t c) {
  return {static_cast<Uint8>(c >> 24), static_cast<Uint8>(c >> 16), static_cast<Uint8>(c >> 8),
          static_cast<Uint8>(c)};
}
}  // namespace

bool FontLibrary::Animated(const std::string& text, const Style& style) {
  Style any_size = style;
  any_size.pixel_size = any_size.wrap_width = any_size.outline = 0;
  any_size.outline_color &= ~0xffu;  // a fading outline is the same text
  Motion& m = _motions[std::make_pair(text, any_size)];
  if (m.frame != _frame) {
    // A frame without this text in between: nothing to compare with.
    if (m.frame == _frame - 1) {
      m.before.swap(m.now);
    } else {
      m.before.clear();
    }
    m.now.clear();
    m.frame = _frame;
  }
  if (std::find(m.now.begin(), m.now.end(), style.pixel_size) == m.now.end()) {
    m.now.push_back(style.pixel_size);
  }
  // Drawn a frame ago, but at other sizes only: it is moving.
  if (!m.before.empty() &&
      std::find(m.before.begin(), m.before.end(), style.pixel_size) == m.before.end()) {
    // Sizes 20 and 22 in frames 5 and 6 set moved to 6, so the text counts as animated through
    // frame 15. A text drawn at both 20 and 30 every frame finds each size in `before` and counts
    // as still.
    m.moved = _frame;
  }
  return m.moved >= 0 && _frame - m.moved < kSteadyFrames;
}

FontLibrary::TextRaster FontLibrary::Raster(const std::shared_ptr<RenderDevice>& device,
                                            const std::string& text, const Style& style_in) {
  if (text.empty()) return {};
  Style style = style_in;
  style.pixel_size = std::clamp(style.pixel_size, kMinPixels, kMaxPixels);
  float scale = 1.0f;
  if (Animated(text, style)) {
    const int step = AnimationStep(style.pixel_size);
    scale = static_cast<float>(style.pixel_size) / static_cast<float>(step);
    // Wrap and outline are given in drawn pixels and must grow with the raster: at 24/27 a wrap of
    // 240 becomes 270, which keeps the line breaks close to those at the text's own size.
    style.wrap_width = static_cast<int>(std::lround(style.wrap_width / scale));
    style.outline = static_cast<int>(std::lround(style.outline / scale));
    style.pixel_size = step;
  }
  return {Rasterise(device, text, style), scale, style.pixel_size};
}

std::shared_ptr<Texture> FontLibrary::Rasterise(const std::shared_ptr<RenderDevice>& device,
                                                const std::string& text, const Style& style_in) {
  Style style = style_in;
  // Styles that look the same get one key: an outline without width or opacity loses both width
  // and colour. The width is held to half the size, so 40 at size 24 becomes 12.
  style.outline = std::clamp(style.outline, 0, style.pixel_size / 2);
  if ((style.outline_color & 0xff) == 0) style.outline = 0;
  if (style.outline == 0) style.outline_color = 0;
  auto key = std::make_pair(text, style);
  auto it = _rasters.find(key);
  if (it != _rasters.end()) {
    it->second.last_used = _frame;
    return it->second.texture;
  }
  TTF_Font* font = Font(style.pixel_size);
  if (!font) return nullptr;
  TTF_SetFontWrappedAlign(font, style.align == 1   ? TTF_WRAPPED_ALIGN_CENTER
                                : style.align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                   : TTF_WRAPPED_ALIGN_LEFT);
  // The lines are broken once, with the plain glyphs: the outline's thicker glyphs would break
  // them elsewhere and the outline would show a different text behind the fill.
  const std::string lines = BreakLines(font, text, style.wrap_width);
  SDL_Surface* fill = TTF_RenderUTF8_Blended_Wrapped(font, lines.c_str(), Unpack(style.color), 0);
  if (!fill) return nullptr;
  SDL_Surface* surface = fill;
  if (style.outline > 0) {
    // The outline is the same text drawn with thicker glyphs underneath.
    TTF_SetFontOutline(font, style.outline);
    SDL_Surface* back =
        TTF_RenderUTF8_Blended_Wrapped(font, lines.c_str(), Unpack(style.outline_color), 0);
    // The font is shared, so the outline is reset at once; otherwise later fills and measured
    // widths would use the thick glyphs.
    TTF_SetFontOutline(font, 0);
    if (back) {
      // The outline reaches style.outline pixels further on each side, so the fill is moved in by
      // that much. Blending lets the outline show through the fill's transparent pixels.
      SDL_Rect at{style.outline, style.outline, fill->w, fill->h};
      SDL_SetSurfaceBlendMode(fill, SDL_BLENDMODE_BLEND);
      SDL_BlitSurface(fill, nullptr, back, &at);
      SDL_FreeSurface(fill);
      surface = back;
    }
  }
  std::string error;
  std::shared_ptr<Texture> texture = Texture::FromSurface(device, surface, &error);
  SDL_FreeSurface(surface);
  if (!texture) return nullptr;
  std::size_t bytes = static_cast<std::size_t>(texture->width()) * texture->height() * 4;
  auto [added, fresh] =
      _rasters.insert_or_assign(std::move(key), Entry{texture, _frame, _frame, bytes});
  _raster_bytes += bytes;
  // The new raster is passed as the one to keep, so it survives even if it alone exceeds the
  // bound.
  TrimTo(max_raster_bytes, added);
  return texture;
}

void FontLibrary::Forget(RasterMap::iterator it) {
  _raster_bytes -= it->second.bytes;
  _rasters.erase(it);
}

void FontLibrary::TrimTo(std::size_t bytes, RasterMap::iterator keep) {
  // With two or more rasters at least one is not `keep`, so the scan finds an `oldest` to forget.
  while (_raster_bytes > bytes && _rasters.size() > 1) {
    auto oldest = _rasters.end();
    for (auto it = _rasters.begin(); it != _rasters.end(); ++it) {
      if (it != keep &&
          (oldest == _rasters.end() || it->second.last_used < oldest->second.last_used))
        oldest = it;
    }
    Forget(oldest);
  }
}

std::string FontLibrary::BreakLines(TTF_Font* font, const std::string& text, int wrap_width) {
  if (wrap_width <= 0) return text;
  auto width = [font](const std::string& line) {
    int w = 0, h = 0;
    TTF_SizeUTF8(font, line.c_str(), &w, &h);
    return w;
  };
  std::string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // Greedy: as many words as fit; a word wider than the line stands alone.
    std::string line;
    std::size_t at = start;
    while (at < end) {
      std::size_t space = text.find(' ', at);
      if (space == std::string::npos || space > end) space = end;
      std::string word = text.substr(at, space - at);
      std::string longer = line.empty() ? word : line + " " + word;
      // If "aa bb" fits and "aa bb cc" does not, "aa bb" is written out and "cc" starts the next
      // line. A line exactly wrap_width wide still fits.
      if (!line.empty() && width(longer) > wrap_width) {
        out += line + "\n";
        line = word;
      } else {
        line = std::move(longer);
      }
      at = space + 1;
    }
    out += line;
    if (end == text.size()) break;
    out += "\n";
    start = end + 1;
  }
  return out;
}

Vec2 FontLibrary::Measure(const std::string& text, int pixel_size, int wrap_width) {
  TTF_Font* font = Font(pixel_size);
  if (!font || text.empty()) return {};
  if (wrap_width <= 0 && text.find('\n') == std::string::npos) {
    int w = 0, h = 0;
    TTF_SizeUTF8(font, text.c_str(), &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
  }
  // Several lines are rendered and thrown away, so the size comes from the same breaks and line
  // spacing as in Rasterise, without the outline.
  const std::string lines = BreakLines(font, text, wrap_width);
  SDL_Surface* surface =
      TTF_RenderUTF8_Blended_Wrapped(font, lines.c_str(), {255, 255, 255, 255}, 0);
  if (!surface) return {};
  Vec2 size{static_cast<float>(surface->w), static_cast<float>(surface->h)};
  SDL_FreeSurface(surface);
  return size;
}

void FontLibrary::EndFrame(std::int64_t frame) {
  _frame = frame;
  std::erase_if(_motions, [this](const auto& m) { return _frame - m.second.frame > kKeepFrames; });
  // A font at a size no text has used for a while (a text that grew through many) is closed.
  std::erase_if(_fonts, [this](const auto& f) {
    if (_frame - f.second.last_used <= kKeepFrames) return false;
    if (f.second.font) TTF_CloseFont(f.second.font);
    return true;
  });
  for (auto it = _rasters.begin(); it != _rasters.end();) {
    const Entry& e = it->second;
    // A raster drawn in one frame only (a text that fades or counts) is rarely drawn again.
    const bool once = e.first_used == e.last_used && _frame - e.last_used > kOnceKeepFrames;
    // A raster drawn only in frame 10 survives EndFrame(12) and goes at EndFrame(13).
    if (once || _frame - e.last_used > kKeepFrames) {
      _raster_bytes -= it->second.bytes;
      it = _rasters.erase(it);
    } else {
      ++it;
    }
  }
}

void DrawTextQuad(DrawContext& context, const Texture& raster, Vec2 origin, Vec2 right, Vec2 up,
                  Vec2 size, float alpha) {
  Color c = Color::White().WithAlpha(alpha);
  Vec2 x = right * size.x, y = up * size.y;
  // The bottom corners take v = 1, as v runs down from the top. Origin (10, 5), axes (1, 0) and
  // (0, 1) and size (3, 1) give (10, 5), (13, 5), (13, 6), (10, 6).
  WorldVertex corners[4] = {{origin, {0, 1}, c},
                            {origin + x, {1, 1}, c},
                            {origin + x + y, {1, 0}, c},
                            {origin + y, {0, 0}, c}};
  context.DrawQuad(&raster, false, corners);
}

}  // namespace vantrel
