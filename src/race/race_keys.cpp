/*
 * Samples the race's ten keys into a RaceKeys. One template does the filling for both readings, so
 * they differ only in the test put to each key.
 */
#include "race/race_keys.h"

#include "platform/input/input.h"

namespace vantrel {

namespace {
template <class Held>
RaceKeys Read(Held held) {
  RaceKeys keys;
  keys.left_arrow = held(Key::Left);
  keys.right_arrow = held(Key::Right);
  keys.up_arrow = held(Key::Up);
  keys.down_arrow = held(Key::Down);
  keys.keypad4 = held(Key::Keypad4);
  keys.keypad5 = held(Key::Keypad5);
  keys.keypad6 = held(Key::Keypad6);
  keys.keypad8 = held(Key::Keypad8);
  keys.space = held(Key::Space);
  keys.escape = held(Key::Escape);
  return keys;
}
}  // namespace

RaceKeys LiveControls::ForStep(const Input& input) {
  return Read([&](Key k) { return input.GetKeyForStep(k); });
}

RaceKeys LiveControls::ForFrame(const Input& input) {
  // GetKeyDown is asked too, so a press in this frame counts even where GetKey is false.
  return Read([&](Key k) { return input.GetKey(k) || input.GetKeyDown(k); });
}

}  // namespace vantrel
