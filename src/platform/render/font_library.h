#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "platform/render/render_device.h"
#include "platform/render/texture.h"
#include "platform/vec2.h"

typedef struct _TTF_Font TTF_Font;

namespace vantrel {

class DrawContext;
struct Color;

// The game's font (DejaVu Sans from the system) at every pixel size asked for, and white
// rasters of the texts drawn lately: a text is rasterised once at the size it is drawn and
// coloured when drawn. Rasters not drawn for a few seconds are dropped.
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
  // Null for an empty text or without a font. wrap_width 0 breaks lines only at '\n';
  // align: 0 left, 1 centre, 2 right (for the lines of a wrapped text).
  std::shared_ptr<Texture> Raster(const std::shared_ptr<RenderDevice>& device,
                                  const std::string& text, int pixel_size, int wrap_width,
                                  int align);
  // Size in pixels of the text as Raster would draw it.
  Vec2 Measure(const std::string& text, int pixel_size, int wrap_width);

  void EndFrame(std::int64_t frame);
  // Drops every raster (they belong to a renderer that is going away).
  void ClearRasters() { _rasters.clear(); }
  std::size_t cached_rasters() const { return _rasters.size(); }

 private:
  struct Entry {
    std::shared_ptr<Texture> texture;
    std::int64_t last_used = 0;
  };
  std::filesystem::path _font_path;
  std::map<int, TTF_Font*> _fonts;
  std::map<std::tuple<std::string, int, int, int>, Entry> _rasters;
  std::int64_t _frame = 0;
  bool _warned = false;
};

// Draws a white text raster as a coloured quad: `origin` is the bottom-left corner and `size`
// the quad's size in the context's units, `right` and `up` its axes; outline copies are drawn
// first, `outline` units away in eight directions.
void DrawTextQuad(DrawContext& context, const Texture& raster, Vec2 origin, Vec2 right, Vec2 up,
                  Vec2 size, const Color& color, const Color& outline_color, float outline);

}  // namespace vantrel
