/*
 * Maps SDL key codes, gamepad buttons and key names to the game's Key values through fixed switch
 * tables. A name is first resolved by SDL to a key code and then looked up in the key-code table,
 * so a name works only if KeyFromSdl lists its code. Input outside the tables gives nullopt, and
 * no state is kept.
 */
#include "platform/input/sdl_keys.h"

#include <SDL.h>

namespace vantrel {

std::optional<Key> KeyFromSdl(int sdl_keycode) {
  switch (sdl_keycode) {
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_AC_BACK:
      return Key::Back;
    case SDLK_KP_4:
      return Key::Keypad4;
    case SDLK_KP_5:
      return Key::Keypad5;
    case SDLK_KP_6:
      return Key::Keypad6;
    case SDLK_KP_8:
      return Key::Keypad8;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Return;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_DELETE:
      return Key::Delete;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_HOME:
      return Key::Home;
    case SDLK_END:
      return Key::End;
    case SDLK_F11:
      return Key::F11;
    default:
      return std::nullopt;
  }
}

std::optional<Key> KeyFromPadButton(int sdl_button) {
  switch (sdl_button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return Key::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return Key::Right;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return Key::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return Key::Down;
    // Both buttons become Space, so code behind this table cannot tell them apart.
    case SDL_CONTROLLER_BUTTON_A:
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return Key::Space;
    case SDL_CONTROLLER_BUTTON_START:
      return Key::Escape;
    default:
      return std::nullopt;
  }
}

std::optional<Key> KeyFromName(const char* sdl_key_name) {
  SDL_Keycode code = SDL_GetKeyFromName(sdl_key_name);
  // A name SDL knows can still give nothing: "A" resolves to a valid code, but KeyFromSdl has no
  // case for it.
  if (code == SDLK_UNKNOWN) return std::nullopt;
  return KeyFromSdl(code);
}

}  // namespace vantrel
