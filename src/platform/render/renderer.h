#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine_system.h"
#include "platform/image/image.h"
#include "platform/render/color.h"
#include "platform/render/render_device.h"
#include "platform/render/screen_draw.h"

struct SDL_Window;
struct SDL_Surface;

namespace vantrel {

class Camera;
class DrawBatch;
class DrawContext;
class FontLibrary;
class RendererComponent;
class Renderer;
class Texture;

// Something drawn in screen space after the world (the interface canvases). Overlays draw in
// order of overlay_order, through Renderer::DrawImage and DrawText.
class Overlay {
 public:
  virtual ~Overlay() = default;
  virtual void DrawOverlay(Renderer& renderer) = 0;
  int overlay_order = 0;
};

// Draws every frame: each enabled camera in order of depth shows the world's renderer
// components sorted by sorting layer and order, then the overlays draw on the screen. In a
// window it draws with SDL's hardware renderer when there is one (the software one otherwise)
// and presents at the display's rate; headless it draws with the software renderer into a
// surface in memory. The frame is presented at the end of the frame, so routines waiting for
// the end of the frame can still capture it.
class Renderer final : public EngineSystem {
 public:
  // Headless: a software renderer drawing into memory at this size.
  Renderer(int width, int height);
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Moves drawing to the window. Textures made before belong to the old renderer and stop
  // drawing, so this comes before anything is loaded.
  bool AttachWindow(SDL_Window* window, std::string* error);
  // Frees the SDL renderer (before its window goes).
  void ReleaseDevice();

  const std::shared_ptr<RenderDevice>& device() const { return _device; }
  int screen_width() const { return _width; }
  int screen_height() const { return _height; }
  // Drawable pixels per window point (2 on a typical high-DPI screen).
  float dpi_scale() const { return _dpi_scale; }
  bool accelerated() const { return _accelerated; }
  bool vsync() const { return _vsync; }
  bool windowed() const { return _window != nullptr; }
  Color clear_color = Color::Bytes(24, 28, 40);

  // Renderer components and cameras register themselves while enabled.
  void Register(RendererComponent& component);
  void Unregister(RendererComponent& component);
  void Register(Camera& camera);
  void Unregister(Camera& camera);
  void AddOverlay(Overlay& overlay);
  void RemoveOverlay(Overlay& overlay);
  // The enabled camera tagged "MainCamera", else the first enabled one; null when none.
  Camera* main_camera() const;
  const std::vector<RendererComponent*>& components() const { return _components; }

  // Interface drawing, valid inside Overlay::DrawOverlay.
  void DrawImage(const ScreenImage& image);
  void DrawText(const ScreenText& text);
  // Interface masks: only what lies inside the rectangle (screen pixels, y up) is drawn until
  // the matching PopClipRect; nested rectangles intersect.
  void PushClipRect(const ScreenRect& rect);
  void PopClipRect();
  // Text size in pixels as DrawText would draw it (wrap_width 0: no wrapping).
  Vec2 MeasureText(const std::string& text, float font_size, float wrap_width = 0.0f);
  FontLibrary& fonts() { return *_fonts; }

  // Values shared by every material ("_BGX_GLOBAL" and the like).
  void SetGlobalFloat(std::string_view name, float value);
  float GetGlobalFloat(std::string_view name, float fallback = 0.0f) const;

  // The frame drawn so far (after Render: the whole frame), top row first.
  std::optional<Image> ReadScreen(std::string* error = nullptr);
  // The same as a texture that keeps its pixels (MakeOpaque and the like can change them).
  std::shared_ptr<Texture> CaptureScreen(std::string* error = nullptr);
  // Writes the last frame of the run (the frame of --frames, or the one drawn when quitting) to
  // a PNG file.
  void RequestScreenshot(std::filesystem::path path);
  // Headless runs that draw no frames (AppOptions::draw_headless_frames off) draw this frame
  // all the same, for whoever reads the screen after it.
  void DrawThisFrame() { _draw_this_frame = true; }
  bool draws_every_frame(const App& app) const;
  bool screenshot_written() const { return _screenshot_written; }
  const std::string& screenshot_error() const { return _screenshot_error; }
  static bool SavePng(const Image& image, const std::filesystem::path& path, std::string* error);

  // Copies the whole of `from` over the whole of `to` (a render target; null: the screen),
  // scaled with linear filtering, on the renderer: nothing is read back. Halving a picture this
  // way averages each 2 x 2 block, as a mipmap level does.
  bool CopyTexture(const Texture& from, Texture* to);

  // Draws the world as `camera` sees it into its target (or the screen), now.
  void DrawCamera(Camera& camera);

  void Render(App& app) override;
  void EndFrame(App& app) override;

  int last_draw_calls() const { return _last_draw_calls; }
  int last_triangles() const { return _last_triangles; }

 private:
  bool CreateHeadless(int width, int height);
  void UpdateOutputSize();
  void DrawWorld(const Camera& camera, DrawBatch& batch);
  void SortComponents();
  void TakeScreenshot();
  void Clear();
  void ApplyClip();

  std::shared_ptr<RenderDevice> _device;
  SDL_Surface* _surface = nullptr;  // headless target
  SDL_Window* _window = nullptr;
  int _width = 0;
  int _height = 0;
  float _dpi_scale = 1.0f;
  bool _accelerated = false;
  bool _vsync = false;
  bool _blank = false;  // headless frame with nothing to draw: cleared only when read
  std::unique_ptr<FontLibrary> _fonts;
  std::vector<RendererComponent*> _components;
  std::vector<RendererComponent*> _sorted;
  std::vector<Camera*> _cameras;
  std::vector<std::pair<Overlay*, std::uint64_t>> _overlays;
  std::uint64_t _next_registration = 1;
  std::map<std::string, float, std::less<>> _globals;
  DrawBatch* _screen_batch = nullptr;  // set during the overlay pass
  std::vector<ScreenRect> _clips;      // interface masks, intersected, in target pixels
  std::vector<WorldVertex> _scratch;
  std::vector<int> _sequence;  // 0, 1, 2, ...: indices of triangles given vertex by vertex
  std::filesystem::path _screenshot_path;
  bool _screenshot_written = false;
  bool _draw_this_frame = false;
  std::string _screenshot_error;
  std::int64_t _frame = 0;
  int _last_draw_calls = 0;
  int _last_triangles = 0;
  int _frame_draw_calls = 0;
  int _frame_triangles = 0;
};

}  // namespace vantrel
