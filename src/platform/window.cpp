/*
 * Opens an SDL window and drains SDL's event queue into the app and its input state. Open gives a
 * reason when it fails; once a Window exists, it owns the SDL subsystems and its destructor gives
 * them back. BeginFrame pulls events until the queue is empty, and HandleEvent sorts them by type.
 * Mouse and touch positions both become drawable pixels with y up before they reach Input, so they
 * share one coordinate system.
 */
#include "platform/window.h"

#include <SDL.h>

#include "platform/app.h"
#include "platform/input/input.h"
#include "platform/input/sdl_keys.h"
#include "platform/log.h"
#include "platform/render/renderer.h"

namespace vantrel {

std::unique_ptr<Window> Window::Open(const std::string& title, int width, int height,
                                     std::string* error) {
  const char* requested = SDL_getenv("SDL_VIDEODRIVER");
  // With no display named in the environment, this ends before SDL is started. Setting
  // SDL_VIDEODRIVER skips the test, so a driver chosen by name can run without either variable.
  if (!requested && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) {
    if (error) *error = "no display available (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return nullptr;
  }
  // The mouse is its own finger; touches must not also arrive as mouse clicks, nor the reverse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = std::string("no display available (") + SDL_GetError() + ")";
    return nullptr;
  }
  // SDL falls back to drivers that show nothing; a player would stare at no window at all.
  // They count only when asked for by name through SDL_VIDEODRIVER.
  std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if ((driver == "offscreen" || driver == "dummy") && !(requested && driver == requested)) {
    // No Window exists yet, so there is no destructor to undo the init.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (error) *error = "no display available (no X11 or Wayland display to open a window on)";
    return nullptr;
  }
  // From here the Window answers for the init above: a null return below destroys it, and its
  // destructor quits the subsystems.
  std::unique_ptr<Window> w(new Window());
  w->_window =
      SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
  if (!w->_window) {
    if (error) *error = std::string("cannot open a window (") + SDL_GetError() + ")";
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    Log::Warn("No gamepad support: {}", SDL_GetError());
  return w;
}

Window::~Window() {
  // Pads are closed while their subsystem still runs. That subsystem may have failed to start in
  // Open, hence the SDL_WasInit test before quitting it.
  for (SDL_GameController* pad : _pads)
    SDL_GameControllerClose(pad);
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (_window) SDL_DestroyWindow(_window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::SetFullscreen(bool fullscreen) {
  // The desktop variant keeps the display's own mode. The flag changes only on success, so the
  // next F11 toggles from the state the window is really in.
  if (SDL_SetWindowFullscreen(_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
    _fullscreen = fullscreen;
  } else {
    Log::Warn("Full screen not available: {}", SDL_GetError());
  }
}

void Window::BeginFrame(App& app) {
  SDL_Event e;
  while (SDL_PollEvent(&e))
    HandleEvent(app, e);
}

void Window::HandleEvent(App& app, const SDL_Event& e) {
  Input& input = app.input();
  const Renderer& renderer = app.renderer();
  float h = static_cast<float>(renderer.screen_height());
  float w = static_cast<float>(renderer.screen_width());
  // With a drawable height of 1440 and a scale of 2, the window point (100, 50) becomes the pixel
  // (200, 1340).
  float dpi = renderer.dpi_scale();
  // Window points (y down) to drawable pixels (y up).
  auto from_points = [&](float x, float y) { return Vec2{x * dpi, h - y * dpi}; };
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
      // SDL also reports RESTORED when a maximised window returns to its normal size; _minimized
      // keeps that from sending a resume with no pause before it.
      if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !_minimized) {
        _minimized = true;
        app.NotifyPause(true);
      } else if (e.window.event == SDL_WINDOWEVENT_RESTORED && _minimized) {
        _minimized = false;
        app.NotifyPause(false);
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        input.Apply({InputEvent::Type::FocusLost});
      }
      break;
    case SDL_DROPFILE:
      if (e.drop.file) {
        // SDL leaves the dropped path to the receiver, so it is freed here, after HandOverFile has
        // returned.
        app.system().HandOverFile(e.drop.file);
        SDL_free(e.drop.file);
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Repeats of a held key are dropped before the F11 test, or holding F11 would flip the
      // window back and forth.
      if (e.key.repeat) break;
      if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11) SetFullscreen(!_fullscreen);
      if (auto key = KeyFromSdl(e.key.keysym.sym)) {
        input.Apply(e.type == SDL_KEYDOWN ? InputEvent::KeyDown(*key) : InputEvent::KeyUp(*key));
      }
      break;
    }
    case SDL_TEXTINPUT:
      input.Apply(InputEvent::TextTyped(e.text.text));
      break;
    case SDL_MOUSEMOTION:
      input.Apply(InputEvent::Finger(
          InputEvent::Type::MouseMove, InputEvent::MOUSE_FINGER,
          from_points(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
      input.Apply(InputEvent::Finger(
          e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::FingerDown : InputEvent::Type::FingerUp,
          InputEvent::MOUSE_FINGER,
          from_points(static_cast<float>(e.button.x), static_cast<float>(e.button.y))));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      auto type = e.type == SDL_FINGERDOWN ? InputEvent::Type::FingerDown
                  : e.type == SDL_FINGERUP ? InputEvent::Type::FingerUp
                                           : InputEvent::Type::FingerMove;
      // Finger ids are unique per touch device; fold the device in.
      std::int64_t id = static_cast<std::int64_t>(e.tfinger.fingerId) * 31 +
                        static_cast<std::int64_t>(e.tfinger.touchId);
      // Touches arrive as fractions of the window, so they scale by the drawable size with no dpi
      // factor: y = 0.25 at height 1440 gives 1080.
      input.Apply(InputEvent::Finger(type, id, {e.tfinger.x * w, (1.0f - e.tfinger.y) * h}));
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // Here `which` is a device index, but in the removal event it is an instance id, which is
      // why that case compares joystick ids.
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
        _pads.push_back(pad);
        Log::Info("Gamepad connected: {}",
                  SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?");
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      for (std::size_t i = 0; i < _pads.size(); ++i) {
        SDL_Joystick* j = SDL_GameControllerGetJoystick(_pads[i]);
        if (j && SDL_JoystickInstanceID(j) == e.cdevice.which) {
          SDL_GameControllerClose(_pads[i]);
          _pads.erase(_pads.begin() + static_cast<std::ptrdiff_t>(i));
          // An unplugged stick sends no movement back to the centre, so both axes are zeroed, or
          // the last push would stay on.
          input.Apply(InputEvent::Axis(0, 0));
          input.Apply(InputEvent::Axis(1, 0));
          break;
        }
      }
      break;
    case SDL_CONTROLLERAXISMOTION: {
      float v = e.caxis.value / 32767.0f;
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) input.Apply(InputEvent::Axis(0, v));
      // SDL counts the stick's y downwards; the sign is turned so that up is positive: -16384
      // becomes about 0.5.
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) input.Apply(InputEvent::Axis(1, -v));
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (auto key = KeyFromPadButton(e.cbutton.button)) {
        auto src = InputEvent::Source::Gamepad;
        input.Apply(e.type == SDL_CONTROLLERBUTTONDOWN ? InputEvent::KeyDown(*key, src)
                                                       : InputEvent::KeyUp(*key, src));
      }
      break;
    default:
      break;
  }
}

}  // namespace vantrel
