#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine_system.h"

struct SDL_Window;
struct _SDL_GameController;
union SDL_Event;

namespace vantrel {

class Input;
class Renderer;

// The desktop window (resizable, high-DPI aware, full screen on F11) and its event pump: quit,
// background and foreground go to the app; keys, the mouse, touches, typed text and gamepads go
// to the input state. Drawing is the renderer's.
class Window final : public EngineSystem {
 public:
  // Null with a readable reason when there is no display.
  static std::unique_ptr<Window> Open(const std::string& title, int width, int height,
                                      std::string* error);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void BeginFrame(App& app) override;

  SDL_Window* sdl_window() const { return _window; }
  bool fullscreen() const { return _fullscreen; }
  void SetFullscreen(bool fullscreen);
  // True when the renderer presents in step with the display (App then does not sleep).
  bool vsync() const { return _vsync; }
  void set_vsync(bool vsync) { _vsync = vsync; }

 private:
  Window() = default;
  void HandleEvent(App& app, const SDL_Event& e);

  SDL_Window* _window = nullptr;
  std::vector<_SDL_GameController*> _pads;
  bool _vsync = false;
  bool _minimized = false;
  bool _fullscreen = false;
};

}  // namespace vantrel
