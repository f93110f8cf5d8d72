#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/render_device.h"
#include "platform/render/texture.h"
#include "platform/vec2.h"

typedef struct _TTF_Font TTF_Font;

namespace vantrel {

class DrawContext;
struct Color;

// The game's font (DejaVu Sans from the system) at every pixel size asked for, and rasters of
// the texts drawn lately: a text is rasterised once at the size it is drawn, in its colours with
// its outline, so drawing it is one plain copy. A text whose size changes from frame to frame (a
// countdown that swells) is animated: it is rasterised at the next of a few steps of size above
// the one asked for and drawn scaled down, so it makes a handful of rasters rather than one a
// frame, and once it holds still it is rasterised at its own size again. Rasters not drawn for a
// few seconds are dropped, those drawn in one frame only (a fading or counting text) a couple of
// frames later, and the oldest once they hold more than a bound of memory.
class FontLibrary {
 public:
  explicit FontLibrary(std::filesystem::path font_path);
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // The first of VANTREL_FONT and the usual places of DejaVu Sans that exists; empty if none.
  static std::filesystem::path FindDefaultFont();

  bool available() const { return !_font_path.empty(); }
  TTF_Font* Font(int pixel_size);
  struct Style {
    int pixel_size = 24;
    int wrap_width = 0;                  // 0: lines break only at '\n'
    int align = 0;                       // lines of a wrapped text: 0 left, 1 centre, 2 right
    std::uint32_t color = 0xffffffffu;   // RGBA, red in the high byte
    std::uint32_t outline_color = 0xff;  // RGBA
    int outline = 0;                     // pixels around the glyphs
    auto operator<=>(const Style&) const = default;
  };
  static std::uint32_t Pack(const Color& c);
  struct TextRaster {
    std::shared_ptr<Texture> texture;  // null for an empty text or without a font
    float scale = 1.0f;                // drawn pixels per raster pixel: below 1 while animated
    int pixel_size = 0;                // the size it was rasterised at
  };
  // The raster is `outline` pixels larger on each side than the text itself (at its scale).
  TextRaster Raster(const std::shared_ptr<RenderDevice>& device, const std::string& text,
                    const Style& style);
  // Size in pixels of the text as Raster would draw it.
  Vec2 Measure(const std::string& text, int pixel_size, int wrap_width);
  // The text with a line break wherever a line of the font would pass wrap_width pixels
  // (spaces at the breaks dropped); unchanged for a width of 0.
  static std::string BreakLines(TTF_Font* font, const std::string& text, int wrap_width);

  void EndFrame(std::int64_t frame);
  // Drops every raster (they belong to a renderer that is going away).
  void ClearRasters() {
    _rasters.clear();
    _motions.clear();
    _raster_bytes = 0;
  }
  std::size_t cached_rasters() const { return _rasters.size(); }
  // Pixel bytes the kept rasters hold; past `max_raster_bytes` the least recently drawn go first.
  std::size_t raster_bytes() const { return _raster_bytes; }
  std::size_t max_raster_bytes = 16u << 20;

 private:
  struct Entry {
    std::shared_ptr<Texture> texture;
    std::int64_t first_used = 0;
    std::int64_t last_used = 0;
    std::size_t bytes = 0;
  };
  using RasterMap = std::map<std::pair<std::string, Style>, Entry>;
  // The sizes a text (in one style, whatever its size) was drawn at lately.
  struct Motion {
    std::int64_t frame = 0;        // the frame of the draws in `now`
    std::vector<int> now, before;  // sizes drawn in that frame and in the one before it
    std::int64_t moved = -1;       // the last frame it was drawn at a size it had not just had
  };
  using MotionMap = std::map<std::pair<std::string, Style>, Motion>;
  // Whether the text is changing size, noting the size drawn now.
  bool Animated(const std::string& text, const Style& style);
  std::shared_ptr<Texture> Rasterise(const std::shared_ptr<RenderDevice>& device,
                                     const std::string& text, const Style& style);
  void Forget(RasterMap::iterator it);
  // Drops the least recently drawn rasters other than `keep` until the bound holds.
  void TrimTo(std::size_t bytes, RasterMap::iterator keep);
  std::filesystem::path _font_path;
  struct OpenFont {
    TTF_Font* font = nullptr;  // null: it could not be opened (warned once)
    std::int64_t last_used = 0;
  };
  std::map<int, OpenFont> _fonts;
  RasterMap _rasters;
  MotionMap _motions;
  std::size_t _raster_bytes = 0;
  std::int64_t _frame = 0;
  bool _warned = false;
};

// Draws a text raster as a quad: `origin` is the bottom-left corner and `size` the quad's size
// in the context's units, `right` and `up` its axes; `alpha` fades it.
void DrawTextQuad(DrawContext& context, const Texture& raster, Vec2 origin, Vec2 right, Vec2 up,
                  Vec2 size, float alpha);

}  // namespace vantrel
