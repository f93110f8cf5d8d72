#pragma once

// A returning player on the main menu of the whole headless game, and the taps and looks a
// player has: by the names and texts the screen shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "menus/main_menu_script.h"
#include "menus/ui_script.h"
#include "online/server_data.h"
#include "platform/ads/house_ad_service.h"
#include "platform/game_object.h"
#include "platform/input/input.h"
#include "platform/ui/text.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"
#include "support/headless_game.h"

namespace vantrel::testing {

inline void TapAt(HeadlessGame& game, Vec2 at) {
  game.app().input().Queue(InputEvent::Finger(InputEvent::Type::FingerDown, 1, at));
  game.Frames(1);
  game.app().input().Queue(InputEvent::Finger(InputEvent::Type::FingerUp, 1, at));
  game.Frames(1);
}

// A player's tap on what the screen shows under that name or text.
inline void Tap(HeadlessGame& game, const std::string& name) {
  std::string why;
  auto target = ui_view::FindTapTarget(game.app(), name, &why);
  ASSERT_TRUE(target) << why;
  TapAt(game, target->center);
  game.Frames(20);
}

inline std::vector<std::string> Popups(HeadlessGame& game) {
  return ui_view::Dump(game.app())["popups"].get<std::vector<std::string>>();
}

inline bool Open(HeadlessGame& game, const std::string& popup) {
  auto p = Popups(game);
  return std::find(p.begin(), p.end(), popup) != p.end();
}

inline std::string TextOf(HeadlessGame& game, const char* path) {
  GameObject* o = game.app().scenes().Find(path);
  auto* t = o ? o->GetComponent<Text>() : nullptr;
  return t ? t->text : "(no text at " + std::string(path) + ")";
}

inline bool Shown(HeadlessGame& game, const char* path) {
  GameObject* o = game.app().scenes().Find(path);
  return o && o->ActiveInHierarchy();
}

// A returning player on the embedded backend, with videos that run `video_seconds`.
struct MenuPlayer {
  explicit MenuPlayer(std::filesystem::path data_dir = {}, std::vector<std::string> settings = {},
                      std::string backend = "embedded")
      : game(HeadlessGame::Options{std::move(data_dir), "MainMenuScene", std::move(backend),
                                   WithVideo(std::move(settings))}) {
    PreferenceStore& prefs = game.app().prefs();
    prefs.SetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 1);
    prefs.SetInt(PrefKeys::CHANGED_NAME, 1);
    prefs.SetInt(PrefKeys::FINISHED_TUTORIAL, 1);
    game.Frames(1);
  }
  static std::vector<std::string> WithVideo(std::vector<std::string> settings) {
    settings.push_back("ads_video_seconds=2");
    settings.push_back("ads_load_seconds=0.5");
    return settings;
  }
  GameData& g() { return game.game_data(); }
  PreferenceStore& prefs() { return game.app().prefs(); }
  bool ClockKnown() {
    return game.FramesUntil([this] { return g().ServerTime() != 0; }, 20.0);
  }
  // Moves the server's clock: the backend's last answer, as if it had said `server_time`.
  void SetServerTime(std::int32_t server_time) {
    ServerData& s = *g()._server_data;
    s._server_timestamp = server_time;
    s._server_timestamp_update_time = static_cast<float>(s.DeviceTime());
  }
  // Leaves the menu and comes back to it, as after a race.
  void ReenterMenu() {
    // The old menu is marked: a new one may well be made at the same address.
    if (MainMenuScript::_main_menu) MainMenuScript::_main_menu->_world_sorting_order = -1;
    g().LoadScene("MainMenuScene");
    ASSERT_TRUE(game.FramesUntil([] {
      return MainMenuScript::_main_menu && MainMenuScript::_main_menu->_world_sorting_order != -1;
    }));
    game.Frames(60);
  }
  HouseAdService& ads() { return static_cast<HouseAdService&>(*g()._ad_service); }
  // Waits until the house video is up and has run to its end, then closes it as a player does.
  void WatchVideoToTheEnd() {
    ASSERT_TRUE(game.FramesUntil([this] { return ads().IsShowingAd(); }, 20.0));
    ASSERT_TRUE(game.FramesUntil([this] { return ads().CloseControl() == "Close"; }, 20.0));
    Tap(game, "Close");
    game.Frames(10);
  }

  HeadlessGame game;
};

}  // namespace vantrel::testing
