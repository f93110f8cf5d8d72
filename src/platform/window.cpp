#include "platform/window.h"

#include <SDL.h>

#include "platform/app.h"
#include "platform/log.h"

namespace vantrel {

std::unique_ptr<Window> Window::Open(const std::string& title, int width, int height,
                                     std::string* error) {
  const char* requested = SDL_getenv("SDL_VIDEODRIVER");
  if (!requested && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) {
    if (error) *error = "no display available (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = std::string("no display available (") + SDL_GetError() + ")";
    return nullptr;
  }
  // SDL falls back to drivers that show nothing; a player would stare at no window at all.
  // They count only when asked for by name through SDL_VIDEODRIVER.
  std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if ((driver == "offscreen" || driver == "dummy") && !(requested && driver == requested)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (error) *error = "no display available (no X11 or Wayland display to open a window on)";
    return nullptr;
  }
  std::unique_ptr<Window> w(new Window());
  w->_window =
      SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
  if (!w->_window) {
    if (error) *error = std::string("cannot open a window (") + SDL_GetError() + ")";
    return nullptr;
  }
  w->_renderer =
      SDL_CreateRenderer(w->_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!w->_renderer) {
    Log::Warn("No accelerated renderer ({}); drawing in software", SDL_GetError());
    w->_renderer = SDL_CreateRenderer(w->_window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!w->_renderer) {
    if (error) *error = std::string("cannot create a renderer (") + SDL_GetError() + ")";
    return nullptr;
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(w->_renderer, &info) == 0) {
    w->_vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    w->_accelerated = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
    Log::Info("Renderer {} (accelerated {}, vsync {})", info.name, w->_accelerated, w->_vsync);
  }
  return w;
}

Window::~Window() {
  if (_renderer) SDL_DestroyRenderer(_renderer);
  if (_window) SDL_DestroyWindow(_window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::BeginFrame(App& app) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING:
        app.Quit(0);
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        app.NotifyPause(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        app.NotifyPause(false);
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !_minimized) {
          _minimized = true;
          app.NotifyPause(true);
        } else if (e.window.event == SDL_WINDOWEVENT_RESTORED && _minimized) {
          _minimized = false;
          app.NotifyPause(false);
        }
        break;
      default:
        break;
    }
  }
}

void Window::Render(App&) {
  SDL_SetRenderDrawColor(_renderer, 24, 28, 40, 255);
  SDL_RenderClear(_renderer);
  SDL_RenderPresent(_renderer);
}

}  // namespace vantrel
