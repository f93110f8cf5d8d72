#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "menus/ui_script.h"
#include "platform/game_object.h"
#include "platform/input/input.h"
#include "platform/preference_store.h"
#include "platform/ui/text.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"
#include "support/headless_game.h"

namespace vantrel::testing {

// A player's hands on the headless menu: taps where the screen shows a name or a text, keys, and
// what the screen shows back.
class MenuDriver {
 public:
  explicit MenuDriver(HeadlessGame& game) : _game(game) {}

  // A returning player: terms accepted, a name chosen, the tutorial raced.
  void Returning() {
    PreferenceStore& prefs = _game.app().prefs();
    prefs.SetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 1);
    prefs.SetInt(PrefKeys::CHANGED_NAME, 1);
    prefs.SetInt(PrefKeys::FINISHED_TUTORIAL, 1);
    prefs.SetInt(PrefKeys::MENU_TUTORIAL_STATE, 3);
  }

  void TapAt(Vec2 at, int frames_after = 30) {
    _game.app().input().Queue(InputEvent::Finger(InputEvent::Type::FingerDown, 1, at));
    _game.Frames(1);
    _game.app().input().Queue(InputEvent::Finger(InputEvent::Type::FingerUp, 1, at));
    _game.Frames(frames_after);
  }
  // False (and a test failure) when nothing reachable shows that name.
  bool Tap(const std::string& name, int frames_after = 30) {
    std::string why;
    auto target = ui_view::FindTapTarget(_game.app(), name, &why);
    if (!target) {
      ADD_FAILURE() << "cannot tap " << name << ": " << why;
      return false;
    }
    TapAt(target->center, frames_after);
    return true;
  }
  bool CanTap(const std::string& name) {
    std::string why;
    return ui_view::FindTapTarget(_game.app(), name, &why).has_value();
  }
  void Press(Key key) {
    _game.app().input().Queue(InputEvent::KeyDown(key));
    _game.Frames(1);
    _game.app().input().Queue(InputEvent::KeyUp(key));
    _game.Frames(20);
  }

  GameObject& Object(const std::string& path) {
    GameObject* o = _game.app().scenes().Find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  std::string TextOf(const std::string& path) { return Object(path).GetComponent<Text>()->text; }
  bool Shown(const std::string& path) {
    GameObject* o = _game.app().scenes().Find(path);
    return o && o->ActiveInHierarchy();
  }
  std::vector<std::string> Popups() {
    return ui_view::Dump(_game.app())["popups"].get<std::vector<std::string>>();
  }
  std::string Panel() { return ui_view::Dump(_game.app())["panel"].get<std::string>(); }
  // The game-wide message box's text while it is open, else "".
  std::string Message() {
    GameObject* box = _game.game_data().game_object().Find("Canvas/DialogBox");
    if (!box || !box->active_self()) return "";
    return _game.game_data()
        .game_object()
        .Find("Canvas/DialogBox/Box/Text")
        ->GetComponent<Text>()
        ->text;
  }
  void CloseMessage() { Tap("Tap to close"); }
  // What a restart would find: the preference store as it is on disk right now.
  int OnDisk(std::string_view key) {
    PreferenceStore disk(_game.data_dir(), false);
    return disk.GetInt(key, -1);
  }

 private:
  HeadlessGame& _game;
};

}  // namespace vantrel::testing
