#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/image/image.h"
#include "platform/render/render_device.h"

struct SDL_Texture;
struct SDL_Surface;

namespace vantrel {

// A picture on the renderer. Its size is the picture's own (for an SVG, the document size); an
// SVG keeps its source, is first rasterised when it is first drawn (a picture that is loaded but
// never shown, or a headless run that draws nothing, costs no raster) and again when it is drawn
// much larger or smaller, so texture coordinates (0-1) never change. Main thread only.
class Texture {
 public:
  enum class WrapMode { Clamp, Repeat };
  enum class Access { Static, Target };

  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // keep_pixels keeps a copy in memory so that the pixels can be changed and applied again.
  static std::shared_ptr<Texture> FromImage(const std::shared_ptr<RenderDevice>& device,
                                            const Image& image, bool keep_pixels,
                                            std::string* error);
  // Takes the surface's pixels (the caller still frees the surface).
  static std::shared_ptr<Texture> FromSurface(const std::shared_ptr<RenderDevice>& device,
                                              SDL_Surface* surface, std::string* error);
  // Null when the bytes are not an SVG document.
  static std::shared_ptr<Texture> FromSvg(const std::shared_ptr<RenderDevice>& device,
                                          std::string svg, std::string* error);
  // A render target the world or the interface can be drawn into.
  static std::shared_ptr<Texture> CreateRenderTarget(const std::shared_ptr<RenderDevice>& device,
                                                     int width, int height, std::string* error);

  int width() const { return _width; }
  int height() const { return _height; }
  bool is_render_target() const { return _access == Access::Target; }
  bool is_svg() const { return !_svg.empty(); }
  // Every pixel fully opaque: drawn without blending when its colour is opaque too (much faster
  // in software). For an SVG, known once sdl_texture() has rasterised it.
  bool opaque() const { return _opaque; }
  WrapMode wrap_mode = WrapMode::Clamp;
  std::string name;  // the resource name, for log lines

  // The SDL texture, or null once the renderer is gone (or when an SVG cannot be rasterised).
  // An SVG not rasterised yet is rasterised here.
  SDL_Texture* sdl_texture() const;
  // SVG only: rasterise again when `scale` (drawn pixels per document pixel) is far from the
  // current raster; `frame` is the drawn frame's number. Cheap when nothing changes.
  void EnsureRasterScale(float scale, std::int64_t frame);
  float raster_scale() const { return _raster_scale; }

  // The kept copy (FromImage with keep_pixels, or a screen capture); null otherwise.
  Image* pixels() { return _pixels ? &*_pixels : nullptr; }
  // Uploads the kept copy after it was changed.
  bool Apply(std::string* error = nullptr);
  // Reads the pixels back from the renderer (render targets) or returns the kept copy.
  std::optional<Image> ReadPixels(std::string* error = nullptr) const;

 private:
  Texture(std::shared_ptr<RenderDevice> device, SDL_Texture* texture, int w, int h, Access access);
  bool Rasterise(float scale, std::string* error);

  std::shared_ptr<RenderDevice> _device;
  SDL_Texture* _texture = nullptr;
  int _width = 0;
  int _height = 0;
  Access _access = Access::Static;
  std::optional<Image> _pixels;
  std::string _svg;
  float _raster_scale = 1.0f;      // of the raster there is, or of the first one to make
  std::int64_t _needed_frame = 0;  // the last frame that needed the current raster
  bool _raster_failed = false;     // reported once, not tried again every frame
  bool _opaque = false;
};

}  // namespace vantrel
