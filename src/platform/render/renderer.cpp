/*
 * Owns the SDL renderer, over a window or a surface in memory, and draws the frame with it. Render
 * sorts the registered components, draws them once for each camera in depth order, then lets the
 * overlays draw on top; EndFrame presents the result. Components, cameras and overlays are held as
 * plain pointers, so they must unregister before they die. The image, text and clip calls work
 * only while Render has set the screen batch, which is during the overlay pass. Queued triangles
 * must be flushed before the target or clip changes.
 */
#include "platform/render/renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/render/camera.h"
#include "platform/render/draw_context.h"
#include "platform/render/font_library.h"
#include "platform/render/renderer_component.h"
#include "platform/render/texture.h"

namespace vantrel {

namespace {

// The square root of the area factor, one number for both axes: a scale of 2 by 8 gives sqrt(16) =
// 4. Rotation does not change it, and fabs keeps a mirrored transform positive. A transform that
// flattens an axis gives 0.
float AxisScale(const Affine2& m) {
  return std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
}

template <class T>
void EraseOne(std::vector<T>& v, const T& item) {
  // Removes the first match and keeps the order of the rest, which cameras of equal depth rely on.
  // An absent item is ignored.
  auto it = std::find(v.begin(), v.end(), item);
  if (it != v.end()) v.erase(it);
}

}  // namespace

// Starts without a window. The device object is made first because CreateHeadless begins with
// ReleaseDevice, which reads it. A failure is only logged: the SDL pointer is then null and Render
// returns at once.
Renderer::Renderer(int width, int height)
    : _device(std::make_shared<RenderDevice>()),
      _fonts(std::make_unique<FontLibrary>(FontLibrary::FindDefaultFont())) {
  if (!CreateHeadless(width, height)) Log::Error("No software renderer: {}", SDL_GetError());
}

Renderer::~Renderer() {
  ReleaseDevice();
}

// The order matters: the font rasters hold textures of this renderer and go first, and the surface
// goes after the software renderer that draws into it. The window is only forgotten, not
// destroyed. Calling this again is harmless, since each pointer is set to null.
void Renderer::ReleaseDevice() {
  if (_fonts) _fonts->ClearRasters();
  if (_device->sdl) SDL_DestroyRenderer(_device->sdl);
  _device->sdl = nullptr;
  if (_surface) SDL_FreeSurface(_surface);
  _surface = nullptr;
  _window = nullptr;
}

bool Renderer::CreateHeadless(int width, int height) {
  ReleaseDevice();
  // A new object, not the old one reused: textures made earlier still share the old one, whose
  // null pointer tells them that their renderer is gone.
  _device = std::make_shared<RenderDevice>();
  // Zero and negative sizes become 1 and large ones stop at 8192, so a request for 0 by 10000
  // gives 1 by 8192.
  width = std::clamp(width, 1, 8192);
  height = std::clamp(height, 1, 8192);
  _surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!_surface) return false;
  _device->sdl = SDL_CreateSoftwareRenderer(_surface);
  if (!_device->sdl) return false;
  _device->software = true;
  _width = width;
  _height = height;
  _dpi_scale = 1.0f;
  _accelerated = false;
  _vsync = false;
  return true;
}

// Replaces whatever renderer there was, headless or not. The old one is released first, so after a
// failure there is none at all and Render does nothing until another is created.
bool Renderer::AttachWindow(SDL_Window* window, std::string* error) {
  ReleaseDevice();
  _device = std::make_shared<RenderDevice>();
  _device->sdl =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!_device->sdl) {
    Log::Warn("No accelerated renderer ({}); drawing in software", SDL_GetError());
    _device->sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!_device->sdl) {
    if (error) *error = std::string("cannot create a renderer (") + SDL_GetError() + ")";
    return false;
  }
  _window = window;
  SDL_RendererInfo info{};
  // The flags are read back because SDL may grant something other than what was asked for.
  // DrawCamera and the overlay pass choose the batch's mode from the accelerated flag.
  if (SDL_GetRendererInfo(_device->sdl, &info) == 0) {
    _vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    _accelerated = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
    _device->software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    Log::Info("Renderer {} (accelerated {}, vsync {})", info.name, _accelerated, _vsync);
  }
  UpdateOutputSize();
  return true;
}

// Follows the window's size in real pixels; a headless renderer keeps the size it was made with.
// An output 2880 pixels wide in a window of 1440 points gives a DPI scale of 2.
void Renderer::UpdateOutputSize() {
  if (!_window || !_device->sdl) return;
  int w = 0, h = 0, points_w = 0, points_h = 0;
  SDL_GetRendererOutputSize(_device->sdl, &w, &h);
  SDL_GetWindowSize(_window, &points_w, &points_h);
  _width = std::max(1, w);
  _height = std::max(1, h);
  _dpi_scale = points_w > 0 ? static_cast<float>(_width) / static_cast<float>(points_w) : 1.0f;
}

void Renderer::Register(RendererComponent& component) {
  // Numbers only go up and are shared with the overlays. They break ties in sorting, so of two
  // equal components the later one is drawn on top.
  component._registration = _next_registration++;
  _components.push_back(&component);
}

void Renderer::Unregister(RendererComponent& component) {
  EraseOne(_components, &component);
  // The drawing pass may be walking the sorted list: leave a hole rather than move it.
  std::replace(_sorted.begin(), _sorted.end(), &component,
               static_cast<RendererComponent*>(nullptr));
}

void Renderer::Register(Camera& camera) {
  _cameras.push_back(&camera);
}

void Renderer::Unregister(Camera& camera) {
  EraseOne(_cameras, &camera);
}

void Renderer::AddOverlay(Overlay& overlay) {
  // Adding an overlay again does not draw it twice; it gets a new number and moves behind its
  // equals in the drawing order.
  RemoveOverlay(overlay);
  _overlays.emplace_back(&overlay, _next_registration++);
}

void Renderer::RemoveOverlay(Overlay& overlay) {
  std::erase_if(_overlays, [&](const auto& o) { return o.first == &overlay; });
}

// The first registered camera with the tag wins, then simply the first registered one; null when
// there are none.
Camera* Renderer::main_camera() const {
  for (Camera* c : _cameras)
    if (c->game_object().tag() == "MainCamera") return c;
  return _cameras.empty() ? nullptr : _cameras.front();
}

void Renderer::SetGlobalFloat(std::string_view name, float value) {
  _globals.insert_or_assign(std::string(name), value);
}

float Renderer::GetGlobalFloat(std::string_view name, float fallback) const {
  auto it = _globals.find(name);
  return it == _globals.end() ? fallback : it->second;
}

// Layer counts before order: layer 0 with order 100 is drawn before layer 1 with order 5.
// Registration numbers differ, so no two entries tie and std::sort, which is not stable, still
// gives the same result every frame.
void Renderer::SortComponents() {
  _sorted = _components;
  std::sort(_sorted.begin(), _sorted.end(),
            [](const RendererComponent* a, const RendererComponent* b) {
              if (a->sorting_layer != b->sorting_layer) return a->sorting_layer < b->sorting_layer;
              if (a->sorting_order != b->sorting_order) return a->sorting_order < b->sorting_order;
              return a->registration() < b->registration();
            });
}

void Renderer::DrawWorld(const Camera& camera, DrawBatch& batch) {
  CameraView view = camera.View();
  DrawContext context(view.WorldToPixel(), view.pixels_per_unit(), view.pixel_width,
                      view.pixel_height, batch);
  // Each slot is read afresh because a Draw call may unregister a component, which turns its slot
  // to null. One that registers during the pass is first drawn after the next sort.
  for (std::size_t i = 0; i < _sorted.size(); ++i) {
    if (RendererComponent* c = _sorted[i]) c->Draw(context);
  }
}

void Renderer::DrawCamera(Camera& camera) {
  SDL_Renderer* sdl = _device->sdl;
  if (!sdl) return;
  SDL_Texture* target = nullptr;
  if (camera.target_texture) {
    target =
        camera.target_texture->is_render_target() ? camera.target_texture->sdl_texture() : nullptr;
    // A camera whose texture cannot be drawn into is skipped; going on with a null target would
    // paint its picture over the screen.
    if (!target) return;
  }
  SDL_SetRenderTarget(sdl, target);
  SDL_RenderSetViewport(sdl, nullptr);
  // Without a clear the camera draws over what is already in its target, such as the picture of a
  // camera with a lower depth.
  if (camera.clear) {
    const Color& c = camera.background_color;
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, Color::ToByte(c.r), Color::ToByte(c.g), Color::ToByte(c.b),
                           Color::ToByte(c.a));
    SDL_RenderClear(sdl);
  }
  {
    // The surface holds the screen's pixels, not those of a texture, so it is passed on only when
    // the camera draws to the screen.
    DrawBatch batch(sdl, !_accelerated, target ? nullptr : _surface);
    DrawWorld(camera, batch);
    // Must come before the target is switched back, or waiting triangles would land on the screen;
    // the counts are read after it.
    batch.Flush();
    _frame_draw_calls += batch.draw_calls();
    _frame_triangles += batch.triangles();
  }
  if (target) SDL_SetRenderTarget(sdl, nullptr);
}

void Renderer::DrawImage(const ScreenImage& image) {
  if (!_screen_batch) return;
  _scratch.clear();
  BuildImageGeometry(image, _scratch);
  if (_scratch.empty()) return;
  Texture* texture = image.sprite ? image.sprite->texture.get() : nullptr;
  // An SVG is rasterised to suit its size on screen: a sprite 100 wide shown at 200 under a plain
  // transform asks for scale 2. The width check guards the division.
  if (texture && texture->is_svg() && image.sprite->rect.w > 0) {
    // A sliced image stretches its middle; its corners are what must be sharp.
    float scale = image.type == ScreenImage::Type::Sliced
                      ? image.border_scale * AxisScale(image.transform)
                      : image.rect.w * AxisScale(image.transform) / image.sprite->rect.w;
    texture->EnsureRasterScale(scale, _frame);
  }
  Affine2 to_pixels = ScreenToPixel(_height) * image.transform;
  if (to_pixels.b == 0.0f && to_pixels.c == 0.0f) {
    // An upright picture lands on whole pixels, so the pieces of a sliced one meet without seams.
    for (WorldVertex& v : _scratch) {
      Vec2 p = to_pixels.Apply(v.position);
      v.position = {std::round(p.x), std::round(p.y)};
    }
    // The vertices are in pixels now, so the transform becomes the identity; otherwise it would be
    // applied twice.
    to_pixels = Affine2{};
  }
  DrawContext context(to_pixels, 1.0f, _width, _height, *_screen_batch);
  // The geometry comes as plain triangles without shared vertices, so the indices are just 0, 1, 2
  // and so on. The list only grows and is kept between calls; each call uses as much of it as it
  // needs.
  while (_sequence.size() < _scratch.size())
    _sequence.push_back(static_cast<int>(_sequence.size()));
  context.DrawTriangles(texture, false, _scratch,
                        std::span<const int>(_sequence.data(), _scratch.size()));
}

// Rasterises the text at its final pixel size so that it stays sharp, then lays it out in the
// text's own units. With font size 20 and scale 1.5 the raster is made at 30 pixels; one that
// comes out 300 wide at raster scale 1 is 200 units wide, and the transform enlarges it again.
void Renderer::DrawText(const ScreenText& text) {
  if (!_screen_batch || text.text.empty()) return;
  float scale = AxisScale(text.transform);
  // Written this way round so that it also turns away NaN, along with the zero of a flattened
  // transform.
  if (!(scale > 0.0f)) return;
  FontLibrary::Style style;
  style.pixel_size = static_cast<int>(std::lround(text.font_size * scale));
  style.wrap_width = text.wrap ? static_cast<int>(text.rect.w * scale) : 0;
  style.align = text.align == ScreenText::Align::Center  ? 1
                : text.align == ScreenText::Align::Right ? 2
                                                         : 0;
  // The fill colour is packed opaque and its alpha is applied when the quad is drawn, so the
  // raster's style does not change while a text fades.
  style.color = FontLibrary::Pack(text.color.WithAlpha(1.0f));
  style.outline_color = FontLibrary::Pack(text.outline_color);
  style.outline = static_cast<int>(std::lround(text.outline_width * scale));
  FontLibrary::TextRaster raster = _fonts->Raster(_device, text.text, style);
  if (!raster.texture) return;
  float w = raster.texture->width() * raster.scale / scale;
  float h = raster.texture->height() * raster.scale / scale;
  ScreenRect at = AlignText(text.rect, w, h, text.align, text.vertical_align);
  DrawContext context(ScreenToPixel(_height) * text.transform, 1.0f, _width, _height,
                      *_screen_batch);
  DrawTextQuad(context, *raster.texture, {at.x, at.y}, {1, 0}, {0, 1}, {w, h}, text.color.a);
}

void Renderer::PushClipRect(const ScreenRect& rect) {
  if (!_screen_batch) return;
  // To target pixels (y down), intersected with the mask around it.
  ScreenRect r{rect.x, static_cast<float>(_height) - rect.y - rect.h, rect.w, rect.h};
  if (!_clips.empty()) {
    const ScreenRect& o = _clips.back();
    float x0 = std::max(r.x, o.x), y0 = std::max(r.y, o.y);
    float x1 = std::min(r.x + r.w, o.x + o.w), y1 = std::min(r.y + r.h, o.y + o.h);
    // Masks that do not overlap give a size of zero rather than a negative one. Each entry already
    // includes the masks around it, so ApplyClip needs only the last.
    r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  _clips.push_back(r);
  ApplyClip();
}

// Ignored outside the overlay pass, just as PushClipRect is, so a matched pair stays matched.
void Renderer::PopClipRect() {
  if (!_screen_batch || _clips.empty()) return;
  _clips.pop_back();
  ApplyClip();
}

void Renderer::ApplyClip() {
  // SDL uses the clip that is set at the moment of drawing, so what was queued under the old mask
  // has to go out before it changes.
  _screen_batch->Flush();
  if (_clips.empty()) {
    SDL_RenderSetClipRect(_device->sdl, nullptr);
    return;
  }
  const ScreenRect& c = _clips.back();
  SDL_Rect r{static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(c.y)),
             static_cast<int>(std::lround(c.w)), static_cast<int>(std::lround(c.h))};
  SDL_RenderSetClipRect(_device->sdl, &r);
}

// Measures at scale 1, with the font size rounded as in DrawText: 14.6 counts as 15. The wrap
// width is cut to a whole number.
Vec2 Renderer::MeasureText(const std::string& text, float font_size, float wrap_width) {
  return _fonts->Measure(text, static_cast<int>(std::lround(font_size)),
                         static_cast<int>(wrap_width));
}

std::optional<Image> Renderer::ReadScreen(std::string* error) {
  SDL_Renderer* sdl = _device->sdl;
  if (!sdl) {
    if (error) *error = "no renderer";
    return std::nullopt;
  }
  // Nothing was drawn this frame, so the screen is cleared first and the caller reads the clear
  // colour instead of old contents.
  if (_blank) Clear();
  SDL_SetRenderTarget(sdl, nullptr);
  SDL_RenderSetViewport(sdl, nullptr);
  Image image(_width, _height);
  if (SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), _width * 4) !=
      0) {
    if (error) *error = SDL_GetError();
    return std::nullopt;
  }
  return image;
}

// Copies a whole texture over another, or over the screen when no target is given. A target that
// cannot be drawn into is refused before any SDL state is touched.
bool Renderer::CopyTexture(const Texture& from, Texture* to) {
  SDL_Renderer* sdl = _device->sdl;
  SDL_Texture* source = from.sdl_texture();
  SDL_Texture* target = to ? to->sdl_texture() : nullptr;
  if (!sdl || !source || (to && (!target || !to->is_render_target()))) return false;
  SDL_Texture* previous = SDL_GetRenderTarget(sdl);
  SDL_SetRenderTarget(sdl, target);
  SDL_RenderSetViewport(sdl, nullptr);
  SDL_RenderSetClipRect(sdl, nullptr);
  // A plain copy: the pixels replace what was there, alpha and all.
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  SDL_GetTextureBlendMode(source, &blend);
  SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
  // Colour and alpha mods multiply the source's pixels, and 255 leaves them as they are. The old
  // values are read first and put back afterwards, since other drawing uses the same texture.
  Uint8 r = 255, g = 255, b = 255, a = 255;
  SDL_GetTextureColorMod(source, &r, &g, &b);
  SDL_GetTextureAlphaMod(source, &a);
  SDL_SetTextureColorMod(source, 255, 255, 255);
  SDL_SetTextureAlphaMod(source, 255);
  int rc = SDL_RenderCopy(sdl, source, nullptr, nullptr);
  SDL_SetTextureColorMod(source, r, g, b);
  SDL_SetTextureAlphaMod(source, a);
  SDL_SetTextureBlendMode(source, blend);
  SDL_SetRenderTarget(sdl, previous);
  ++_frame_draw_calls;
  return rc == 0;
}

// Goes through memory: the pixels are read back and uploaded as a new texture of this device, so
// later frames do not change it.
std::shared_ptr<Texture> Renderer::CaptureScreen(std::string* error) {
  std::optional<Image> image = ReadScreen(error);
  if (!image) return nullptr;
  std::shared_ptr<Texture> texture = Texture::FromImage(_device, *image, true, error);
  if (texture) texture->name = "screen capture";
  return texture;
}

bool Renderer::SavePng(const Image& image, const std::filesystem::path& path, std::string* error) {
  if (image.empty()) {
    if (error) *error = "empty picture";
    return false;
  }
  // The surface borrows the image's pixels without copying them, and freeing it leaves them alone.
  // SDL takes a pointer that is not const, hence the cast.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width,
                                         image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    if (error) *error = SDL_GetError();
    return false;
  }
  int rc = IMG_SavePNG(surface, path.c_str());
  SDL_FreeSurface(surface);
  if (rc != 0) {
    if (error) *error = IMG_GetError();
    return false;
  }
  return true;
}

// Only notes the path; Render writes the file on the last frame. Resetting the flag lets a new
// request through after an earlier one was written.
void Renderer::RequestScreenshot(std::filesystem::path path) {
  _screenshot_path = std::move(path);
  _screenshot_written = false;
  _screenshot_error.clear();
}

void Renderer::TakeScreenshot() {
  std::string error;
  std::optional<Image> image = ReadScreen(&error);
  // The image is tested before it is used, and either step leaves its reason in the error text.
  _screenshot_written = image && SavePng(*image, _screenshot_path, &error);
  if (_screenshot_written) {
    Log::Info("Screenshot written to {}", _screenshot_path.string());
    _screenshot_error.clear();
  } else {
    _screenshot_error = error;
    Log::Error("Screenshot {} not written: {}", _screenshot_path.string(), error);
  }
}

bool Renderer::draws_every_frame(const App& app) const {
  return _window || app.options().draw_headless_frames;
}

void Renderer::Render(App& app) {
  SDL_Renderer* sdl = _device->sdl;
  if (!sdl) return;
  UpdateOutputSize();
  _frame = app.time().frame_count;
  _frame_draw_calls = 0;
  _frame_triangles = 0;
  // A negative frame limit means no limit. With a limit of 10, frame 10 and any after it count as
  // the last.
  bool last_frame =
      app.quitting() || (app.options().max_frames >= 0 && _frame >= app.options().max_frames);
  // Headless runs of the bare engine (most tests) draw nothing: no need to clear a screen
  // nobody reads every frame.
  _blank = !_window && _cameras.empty() && _overlays.empty();
  // The request holds for one frame, so it is cleared as soon as it is read.
  bool asked = _draw_this_frame;
  _draw_this_frame = false;
  // A frame is drawn for one of three reasons: a window or option wants them all, this one was
  // asked for, or it is the last and a screenshot is due.
  if (!draws_every_frame(app) && !asked && !(last_frame && !_screenshot_path.empty())) {
    // Components hear about a skipped frame only when a camera could have shown them.
    if (!_cameras.empty()) {
      for (std::size_t i = 0; i < _components.size(); ++i)
        _components[i]->FrameNotDrawn();
    }
    return;
  }
  if (_blank) {
    // ReadScreen clears the screen while the blank flag is set, so the file shows the clear
    // colour.
    if (!_screenshot_path.empty() && last_frame && !_screenshot_written) TakeScreenshot();
    return;
  }
  Clear();

  SortComponents();
  std::vector<Camera*> cameras = _cameras;
  // A stable sort, so cameras of equal depth keep the order they registered in. A camera at depth
  // -1 fills its texture before one at 0 shows it.
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  for (Camera* camera : cameras) {
    // A hook may remove itself (or others) while it runs.
    std::vector<CameraDrawHook*> hooks = camera->draw_hooks();
    for (CameraDrawHook* hook : hooks)
      hook->OnPreRender(*camera);
    DrawCamera(*camera);
    for (CameraDrawHook* hook : hooks)
      hook->OnPostRender(*camera, *this);
  }

  // A copy, because an overlay may add or remove overlays while it draws. The live list is checked
  // before each call, so one removed by an earlier overlay is not touched.
  std::vector<std::pair<Overlay*, std::uint64_t>> overlays = _overlays;
  std::sort(overlays.begin(), overlays.end(), [](const auto& a, const auto& b) {
    if (a.first->overlay_order != b.first->overlay_order)
      return a.first->overlay_order < b.first->overlay_order;
    return a.second < b.second;
  });
  {
    DrawBatch batch(sdl, !_accelerated, _surface);
    _screen_batch = &batch;
    for (const auto& entry : overlays) {
      Overlay* overlay = entry.first;
      bool still_there = std::any_of(_overlays.begin(), _overlays.end(),
                                     [&](const auto& o) { return o.first == overlay; });
      if (still_there) overlay->DrawOverlay(*this);
    }
    // Comes before the leftover masks are dropped, so what was drawn under them is still clipped.
    batch.Flush();
    if (!_clips.empty()) {
      _clips.clear();  // an overlay that forgot to pop its mask does not clip the next frame
      SDL_RenderSetClipRect(sdl, nullptr);
    }
    _screen_batch = nullptr;
    _frame_draw_calls += batch.draw_calls();
    _frame_triangles += batch.triangles();
  }
  // Published only for frames that were drawn; a skipped frame leaves the earlier counts in place.
  _last_draw_calls = _frame_draw_calls;
  _last_triangles = _frame_triangles;
  // Taken after the overlays so that they are in the picture, and before EndFrame, since SDL does
  // not keep the contents once they are presented.
  if (!_screenshot_path.empty() && last_frame && !_screenshot_written) TakeScreenshot();
}

void Renderer::Clear() {
  SDL_Renderer* sdl = _device->sdl;
  SDL_SetRenderTarget(sdl, nullptr);
  SDL_RenderSetViewport(sdl, nullptr);
  SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(sdl, Color::ToByte(clear_color.r), Color::ToByte(clear_color.g),
                         Color::ToByte(clear_color.b), 255);
  SDL_RenderClear(sdl);
  // The screen now holds something defined, so ReadScreen must not clear it again.
  _blank = false;
}

// Without a window there is nothing to present, but the fonts are still told which frame has
// ended.
void Renderer::EndFrame(App&) {
  if (_window && _device->sdl) SDL_RenderPresent(_device->sdl);
  _fonts->EndFrame(_frame);
}

}  // namespace vantrel
