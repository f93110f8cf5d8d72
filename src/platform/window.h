#pragma once

#include <memory>
#include <string>

#include "platform/engine_system.h"

struct SDL_Window;
struct SDL_Renderer;

namespace vantrel {

// The desktop window: SDL's window and renderer (hardware accelerated with vsync when available,
// the software renderer otherwise) and the event pump (quit, background, foreground).
class Window final : public EngineSystem {
 public:
  // Null with a readable reason when there is no display.
  static std::unique_ptr<Window> Open(const std::string& title, int width, int height,
                                      std::string* error);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void BeginFrame(App& app) override;
  void Render(App& app) override;

  SDL_Window* sdl_window() const { return _window; }
  SDL_Renderer* sdl_renderer() const { return _renderer; }
  bool vsync() const { return _vsync; }
  bool accelerated() const { return _accelerated; }

 private:
  Window() = default;
  SDL_Window* _window = nullptr;
  SDL_Renderer* _renderer = nullptr;
  bool _vsync = false;
  bool _accelerated = false;
  bool _minimized = false;
};

}  // namespace vantrel
