#include "platform/render/texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/log.h"

namespace vantrel {

namespace {

constexpr int kMaxTextureSide = 8192;
constexpr int kMaxSvgRasterSide = 4096;
constexpr std::int64_t kKeepRasterFrames = 300;

bool SizeOk(int w, int h, std::string* error) {
  if (w > 0 && h > 0 && w <= kMaxTextureSide && h <= kMaxTextureSide) return true;
  if (error) *error = "unusable picture size " + std::to_string(w) + "x" + std::to_string(h);
  return false;
}

bool DeviceOk(const std::shared_ptr<RenderDevice>& device, std::string* error) {
  if (device && device->sdl) return true;
  if (error) *error = "no renderer";
  return false;
}

bool SurfaceOpaque(SDL_Surface* s) {
  if (!SDL_ISPIXELFORMAT_ALPHA(s->format->format)) return s->format->BitsPerPixel > 8;
  if (s->format->BytesPerPixel != 4) return false;
  Uint32 amask = s->format->Amask;
  bool opaque = true;
  SDL_LockSurface(s);
  for (int y = 0; y < s->h && opaque; ++y) {
    const Uint32* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      if ((row[x] & amask) != amask) {
        opaque = false;
        break;
      }
    }
  }
  SDL_UnlockSurface(s);
  return opaque;
}

// The width and height of the root element (unitless or px), else its viewBox's; 0 when neither.
std::pair<int, int> SvgDocumentSize(const std::string& svg) {
  std::size_t open = svg.find("<svg");
  if (open == std::string::npos) return {0, 0};
  std::size_t close = svg.find('>', open);
  std::string tag = svg.substr(open, close == std::string::npos ? std::string::npos : close - open);
  auto attribute = [&](const char* name) -> std::string {
    std::string key = std::string(" ") + name + "=";
    std::size_t at = tag.find(key);
    if (at == std::string::npos) return {};
    at += key.size();
    if (at >= tag.size() || (tag[at] != '"' && tag[at] != '\'')) return {};
    std::size_t end = tag.find(tag[at], at + 1);
    return end == std::string::npos ? std::string() : tag.substr(at + 1, end - at - 1);
  };
  auto number = [](const std::string& text) -> double {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    std::string unit = end ? std::string(end) : std::string();
    return (unit.empty() || unit == "px") && std::isfinite(v) ? v : 0.0;
  };
  double w = number(attribute("width")), h = number(attribute("height"));
  if (w <= 0 || h <= 0) {
    std::string box = attribute("viewBox");
    double x = 0, y = 0;
    w = h = 0;
    if (std::sscanf(box.c_str(), "%lf %lf %lf %lf", &x, &y, &w, &h) != 4 &&
        std::sscanf(box.c_str(), "%lf,%lf,%lf,%lf", &x, &y, &w, &h) != 4) {
      return {0, 0};
    }
  }
  if (!(w > 0 && h > 0) || w > 1e6 || h > 1e6)
    return {w > 1e6 ? 1000000 : 0, h > 1e6 ? 1000000 : 0};
  return {static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h))};
}

SDL_Texture* Prepare(SDL_Texture* t) {
  if (t) {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  }
  return t;
}

// A picture texture in the screen's format. On SDL's software renderer it is a streaming one:
// the same picture in memory, but one that drawing can read to copy it faster than SDL does.
SDL_Texture* CreatePictureTexture(const RenderDevice& device, int w, int h) {
  return Prepare(SDL_CreateTexture(
      device.sdl, SDL_PIXELFORMAT_ARGB8888,
      device.software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, w, h));
}

// A texture in the screen's own format (ARGB8888, as the renderer's surface and the image path
// use): a picture decoded as RGBA would otherwise have its channels swapped on every draw.
SDL_Texture* TextureFromSurface(const RenderDevice& device, SDL_Surface* surface) {
  if (device.software && !SDL_ISPIXELFORMAT_INDEXED(surface->format->format) &&
      !SDL_HasColorKey(surface)) {
    // Converted straight into the texture's own pixels: a large picture is not held a third
    // time, in a converted copy, while it loads.
    SDL_Texture* t = CreatePictureTexture(device, surface->w, surface->h);
    void* pixels = nullptr;
    int pitch = 0;
    if (!t || SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) {
      if (t) SDL_DestroyTexture(t);
      return nullptr;
    }
    bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
    int rc = SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                               surface->pitch, SDL_PIXELFORMAT_ARGB8888, pixels, pitch);
    if (locked) SDL_UnlockSurface(surface);
    SDL_UnlockTexture(t);
    if (rc != 0) {
      SDL_DestroyTexture(t);
      return nullptr;
    }
    return t;
  }
  SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                          ? surface
                          : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) return nullptr;
  SDL_Texture* t = CreatePictureTexture(device, argb->w, argb->h);
  bool locked = SDL_MUSTLOCK(argb) && SDL_LockSurface(argb) == 0;
  if (t && SDL_UpdateTexture(t, nullptr, argb->pixels, argb->pitch) != 0) {
    SDL_DestroyTexture(t);
    t = nullptr;
  }
  if (locked) SDL_UnlockSurface(argb);
  if (argb != surface) SDL_FreeSurface(argb);
  return t;
}

}  // namespace

Texture::Texture(std::shared_ptr<RenderDevice> device, SDL_Texture* texture, int w, int h,
                 Access access)
    : _device(std::move(device)), _texture(texture), _width(w), _height(h), _access(access) {}

Texture::~Texture() {
  // A texture that outlives its renderer was already freed with it.
  if (_texture && _device && _device->sdl) SDL_DestroyTexture(_texture);
}

SDL_Texture* Texture::sdl_texture() const {
  if (!_device || !_device->sdl) return nullptr;
  if (!_texture && !_svg.empty() && !_raster_failed) {
    // Textures are only ever made by the factories below, never as const objects: the first
    // raster of an SVG is made where it is first needed.
    auto* self = const_cast<Texture*>(this);
    std::string error;
    if (!self->Rasterise(_raster_scale, &error)) {
      self->_raster_failed = true;
      Log::Error("SVG {} cannot be rasterised: {}", name, error);
    }
  }
  return _texture;
}

std::shared_ptr<Texture> Texture::FromImage(const std::shared_ptr<RenderDevice>& device,
                                            const Image& image, bool keep_pixels,
                                            std::string* error) {
  if (!DeviceOk(device, error) || !SizeOk(image.width, image.height, error)) return nullptr;
  if (image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    if (error) *error = "picture data does not match its size";
    return nullptr;
  }
  // ARGB is what SDL's software blitters are fastest with.
  SDL_Texture* t = CreatePictureTexture(*device, image.width, image.height);
  if (!t) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  std::vector<std::uint8_t> argb(image.rgba.size());
  SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32, image.rgba.data(),
                    image.width * 4, SDL_PIXELFORMAT_ARGB8888, argb.data(), image.width * 4);
  SDL_UpdateTexture(t, nullptr, argb.data(), image.width * 4);
  std::shared_ptr<Texture> texture(
      new Texture(device, t, image.width, image.height, Access::Static));
  if (keep_pixels) texture->_pixels = image;
  texture->_opaque = true;
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
    if (image.rgba[i] != 255) {
      texture->_opaque = false;
      break;
    }
  }
  return texture;
}

std::shared_ptr<Texture> Texture::FromSurface(const std::shared_ptr<RenderDevice>& device,
                                              SDL_Surface* surface, std::string* error) {
  if (!DeviceOk(device, error)) return nullptr;
  if (!surface || !SizeOk(surface->w, surface->h, error)) return nullptr;
  SDL_Texture* t = TextureFromSurface(*device, surface);
  if (!t) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  std::shared_ptr<Texture> texture(new Texture(device, t, surface->w, surface->h, Access::Static));
  texture->_opaque = SurfaceOpaque(surface);
  return texture;
}

std::shared_ptr<Texture> Texture::FromSvg(const std::shared_ptr<RenderDevice>& device,
                                          std::string svg, std::string* error) {
  if (!DeviceOk(device, error)) return nullptr;
  // The natural size is the document's; one that claims to be huge is refused before anything
  // is rasterised at it.
  auto [w, h] = SvgDocumentSize(svg);
  if (w <= 0 || h <= 0) {
    if (error) *error = "an SVG document without a width and height or a viewBox";
    return nullptr;
  }
  if (!SizeOk(w, h, error)) return nullptr;
  std::shared_ptr<Texture> texture(new Texture(device, nullptr, w, h, Access::Static));
  texture->_svg = std::move(svg);
  return texture;
}

std::shared_ptr<Texture> Texture::CreateRenderTarget(const std::shared_ptr<RenderDevice>& device,
                                                     int width, int height, std::string* error) {
  if (!DeviceOk(device, error) || !SizeOk(width, height, error)) return nullptr;
  SDL_Texture* t = Prepare(SDL_CreateTexture(device->sdl, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_TARGET, width, height));
  if (!t) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  return std::shared_ptr<Texture>(new Texture(device, t, width, height, Access::Target));
}

bool Texture::Rasterise(float scale, std::string* error) {
  if (!DeviceOk(_device, error)) return false;
  int w = std::max(1, static_cast<int>(std::lround(_width * scale)));
  int h = std::max(1, static_cast<int>(std::lround(_height * scale)));
  SDL_RWops* rw = SDL_RWFromConstMem(_svg.data(), static_cast<int>(_svg.size()));
  SDL_Surface* surface = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!surface) {
    if (error) *error = IMG_GetError();
    return false;
  }
  SDL_Texture* t = TextureFromSurface(*_device, surface);
  _opaque = SurfaceOpaque(surface);
  SDL_FreeSurface(surface);
  if (!t) {
    if (error) *error = SDL_GetError();
    return false;
  }
  if (_texture) SDL_DestroyTexture(_texture);
  _texture = t;
  _raster_scale = scale;
  return true;
}

void Texture::EnsureRasterScale(float scale, std::int64_t frame) {
  if (_svg.empty() || !(scale > 0.0f)) return;
  // Powers of two, so a zoom that wobbles does not rasterise every frame. Up as soon as the
  // raster is too coarse; down only when nothing has needed the current one for a while, as one
  // picture is often drawn at several sizes in the same frame.
  float limit =
      static_cast<float>(kMaxSvgRasterSide) / static_cast<float>(std::max(_width, _height));
  float wanted = std::exp2(std::ceil(std::log2(std::max(scale, 0.125f))));
  wanted = std::min(wanted, limit);
  if (wanted * 2.0f > _raster_scale) _needed_frame = frame;
  bool up = wanted > _raster_scale;
  bool down = wanted * 4.0f <= _raster_scale && frame - _needed_frame > kKeepRasterFrames;
  if (!up && !down) return;
  // Without a raster yet, the one at the new scale is the first: none is made at the old one.
  if (_raster_failed) return;
  std::string error;
  if (!Rasterise(wanted, &error)) {
    _raster_failed = !_texture;
    Log::Error("SVG {} cannot be rasterised: {}", name, error);
  }
  _needed_frame = frame;
}

bool Texture::Apply(std::string* error) {
  if (!_pixels) {
    if (error) *error = "texture keeps no pixels";
    return false;
  }
  SDL_Texture* t = sdl_texture();
  if (!t || _access == Access::Target) {
    if (error) *error = t ? "a render target cannot take pixels" : "no renderer";
    return false;
  }
  std::vector<std::uint8_t> argb(_pixels->rgba.size());
  SDL_ConvertPixels(_pixels->width, _pixels->height, SDL_PIXELFORMAT_RGBA32, _pixels->rgba.data(),
                    _pixels->width * 4, SDL_PIXELFORMAT_ARGB8888, argb.data(), _pixels->width * 4);
  return SDL_UpdateTexture(t, nullptr, argb.data(), _pixels->width * 4) == 0;
}

std::optional<Image> Texture::ReadPixels(std::string* error) const {
  if (_pixels) return *_pixels;
  SDL_Texture* t = sdl_texture();
  if (!t || _access != Access::Target) {
    if (error) *error = t ? "texture is not readable" : "no renderer";
    return std::nullopt;
  }
  SDL_Texture* previous = SDL_GetRenderTarget(_device->sdl);
  SDL_SetRenderTarget(_device->sdl, t);
  Image image(_width, _height);
  int rc = SDL_RenderReadPixels(_device->sdl, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(),
                                _width * 4);
  SDL_SetRenderTarget(_device->sdl, previous);
  if (rc != 0) {
    if (error) *error = SDL_GetError();
    return std::nullopt;
  }
  return image;
}

}  // namespace vantrel
