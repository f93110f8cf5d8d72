#include "race/race_keys.h"

#include <SDL.h>

namespace vantrel {

namespace {
// How far the stick must lean to count as a direction (of 32767).
constexpr Sint16 STICK_DEAD_ZONE = 12000;
}  // namespace

LiveControls::~LiveControls() {
  for (void* c : _controllers) {
    SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
  }
  if (_subsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void LiveControls::OpenControllers() {
  if (!_subsystem) {
    _subsystem = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!_subsystem) return;
  }
  if (static_cast<int>(_controllers.size()) >= SDL_NumJoysticks()) return;
  for (void* c : _controllers) {
    SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
  }
  _controllers.clear();
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    if (SDL_GameController* c = SDL_GameControllerOpen(i)) _controllers.push_back(c);
  }
}

RaceKeys LiveControls::Read() {
  RaceKeys keys;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return keys;
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  auto held = [&](SDL_Scancode code) { return state && code < count && state[code] != 0; };
  keys.left_arrow = held(SDL_SCANCODE_LEFT);
  keys.right_arrow = held(SDL_SCANCODE_RIGHT);
  keys.up_arrow = held(SDL_SCANCODE_UP);
  keys.down_arrow = held(SDL_SCANCODE_DOWN);
  keys.keypad4 = held(SDL_SCANCODE_KP_4);
  keys.keypad5 = held(SDL_SCANCODE_KP_5);
  keys.keypad6 = held(SDL_SCANCODE_KP_6);
  keys.keypad8 = held(SDL_SCANCODE_KP_8);
  keys.space = held(SDL_SCANCODE_SPACE);
  keys.escape = held(SDL_SCANCODE_ESCAPE);
  OpenControllers();
  for (void* handle : _controllers) {
    auto* c = static_cast<SDL_GameController*>(handle);
    auto button = [&](SDL_GameControllerButton b) {
      return SDL_GameControllerGetButton(c, b) != 0;
    };
    Sint16 x = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    Sint16 y = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    keys.left_arrow |= button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || x < -STICK_DEAD_ZONE;
    keys.right_arrow |= button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || x > STICK_DEAD_ZONE;
    keys.up_arrow |= button(SDL_CONTROLLER_BUTTON_DPAD_UP) || y < -STICK_DEAD_ZONE;
    keys.down_arrow |= button(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || y > STICK_DEAD_ZONE;
    keys.space |= button(SDL_CONTROLLER_BUTTON_A) || button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    keys.escape |= button(SDL_CONTROLLER_BUTTON_START);
  }
  return keys;
}

}  // namespace vantrel
