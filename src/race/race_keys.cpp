#include "race/race_keys.h"

#include <SDL.h>

namespace vantrel {

RaceKeys ReadLiveKeyboard() {
  RaceKeys keys;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return keys;
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  if (!state) return keys;
  auto held = [&](SDL_Scancode code) { return code < count && state[code] != 0; };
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
  return keys;
}

}  // namespace vantrel
