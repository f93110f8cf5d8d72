/*
 * Drives the race select menu of a headless game with finger events at the centres of its objects,
 * then checks preferences, GameData and the active scene. Tests either accept the privacy policy
 * in the preferences before the first frame or leave it open to meet the panel. Frames must run
 * before objects are looked up, and again after a tap that changes scene. The picture tests hand a
 * file to the system services, which hold it until the menu takes it.
 */
#include <gtest/gtest.h>

#include "platform/game_object.h"
#include "platform/input/input.h"
#include "platform/system_services.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"
#include "support/headless_game.h"
#include "support/temp_dir.h"
#include "support/test_maps.h"

namespace vantrel::testing {
namespace {

// Down and up go into separate frames, so the press and the release are seen one after the other.
// Just two frames run: a test that expects a new scene must run more.
void Tap(HeadlessGame& game, Vec2 at) {
  game.app().input().Queue(InputEvent::Finger(InputEvent::Type::FingerDown, 1, at));
  game.Frames(1);
  game.app().input().Queue(InputEvent::Finger(InputEvent::Type::FingerUp, 1, at));
  game.Frames(1);
}

Vec2 CenterOf(HeadlessGame& game, const char* path) {
  GameObject* o = game.app().scenes().Find(path);
  // ASSERT can't be used in a function that returns a value, so a missing object is recorded as a
  // failure and the tap goes to the zero point.
  EXPECT_NE(o, nullptr) << path;
  return o ? o->GetComponent<RectTransform>()->ScreenCenter() : Vec2{};
}

TEST(RaceSelectMenu, SwitchesSoundAndStartsATimeTrial) {
  HeadlessGame game;
  game.app().prefs().SetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 1);
  game.Frames(40);
  Tap(game, CenterOf(game, "RaceSelectMenu/Sound"));
  // The default of 1 means a missing key would fail here: the 0 must have been written by the tap.
  EXPECT_EQ(game.app().prefs().GetInt(PrefKeys::SOUND, 1), 0);
  Tap(game, CenterOf(game, "RaceSelectMenu/Level3"));
  // Mode and level are set by the tap itself; the scene follows within the next 60 frames.
  EXPECT_EQ(game.game_data()._game_mode, GameData::GameMode::TimeTrial);
  EXPECT_EQ(game.game_data()._level, 3);
  game.Frames(60);
  EXPECT_EQ(game.app().scenes().active_scene().name(), "MainScene");
}

TEST(RaceSelectMenu, AnOnlineRaceIsRatedOnAShippedLevel) {
  HeadlessGame game;
  game.app().prefs().SetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 1);
  game.Frames(40);
  Tap(game, CenterOf(game, "RaceSelectMenu/Online"));
  GameData& g = game.game_data();
  EXPECT_EQ(g._game_mode, GameData::GameMode::Multiplayer);
  // Either level passes, so the test doesn't depend on which one is picked.
  EXPECT_TRUE(g._level == 2 || g._level == 3) << g._level;
  game.Frames(60);
  EXPECT_EQ(game.app().scenes().active_scene().name(), "MainScene");
}

TEST(RaceSelectMenu, APictureWaitsUntilThePrivacyPolicyIsAccepted) {
  TempDir pictures;
  std::filesystem::path map = pictures.path() / "map.png";
  ASSERT_TRUE(WriteTestMap(map));
  HeadlessGame game;
  // Handed over before the first frame, with the policy not yet accepted, so the menu starts with
  // a map already waiting.
  game.app().system().HandOverFile(map);
  game.Frames(40);
  GameObject* panel = game.app().scenes().Find("RaceSelectMenu/PrivacyPolicyAgree");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->active_self());
  EXPECT_TRUE(game.app().system().has_handed_over_file()) << "the map waits";
  // The panel covers the menu: a tap behind it starts no race.
  Tap(game, CenterOf(game, "RaceSelectMenu/Level3"));
  // Long enough for a wrongly started race to show as a scene change.
  game.Frames(30);
  EXPECT_EQ(game.app().scenes().active_scene().name(), "MainMenuScene");

  Tap(game, CenterOf(game, "RaceSelectMenu/PrivacyPolicyAgree/Panel/Agree"));
  EXPECT_EQ(game.app().prefs().GetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 0), 1);
  // The panel belongs to the menu scene, so it is read before the frames that load MainScene.
  EXPECT_FALSE(panel->active_self());
  game.Frames(60);
  EXPECT_EQ(game.app().scenes().active_scene().name(), "MainScene");
  EXPECT_TRUE(game.game_data()._user_map);
  // The file has been taken, so the same map is not waiting again at the next menu.
  EXPECT_FALSE(game.app().system().has_handed_over_file());
}

TEST(RaceSelectMenu, APictureThatIsNotAMapGetsAMessage) {
  TempDir pictures;
  std::filesystem::path picture = pictures.path() / "holiday.png";
  ASSERT_TRUE(WritePlainPicture(picture));
  HeadlessGame game;
  // With the policy accepted, the panel can't be what holds the picture back.
  game.app().prefs().SetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 1);
  game.Frames(20);
  game.app().system().HandOverFile(picture);  // dropped on the window
  game.Frames(20);
  EXPECT_EQ(game.app().scenes().active_scene().name(), "MainMenuScene");
  EXPECT_FALSE(game.game_data()._user_map);
  GameObject* dialog = game.app().scenes().Find("GameData/Canvas/DialogBox");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->active_self());
  GameObject* text = dialog->Find("Box/Text");
  ASSERT_NE(text, nullptr);
  // rfind from position 0 matches at the very start or not at all, so this is a prefix test and
  // the rest of the message is free to change.
  EXPECT_EQ(text->GetComponent<Text>()->text.rfind("This picture is not a map yet", 0), 0u);
}

}  // namespace
}  // namespace vantrel::testing
