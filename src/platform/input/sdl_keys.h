#pragma once

#include <optional>

#include "platform/input/input.h"

namespace vantrel {

// SDL key codes and gamepad buttons to the game's keys; nothing for the others.
std::optional<Key> KeyFromSdl(int sdl_keycode);
std::optional<Key> KeyFromPadButton(int sdl_button);
// A key by its SDL name ("Escape", "Return", "Left", "Space", "AC Back", ...).
std::optional<Key> KeyFromName(const char* sdl_key_name);

}  // namespace vantrel
