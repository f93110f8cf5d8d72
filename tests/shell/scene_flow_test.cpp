// Scene changes through the game-wide state: fades, held activation, the race entry, the dialog.
#include <gtest/gtest.h>

#include "platform/render/renderer.h"
#include "platform/render/texture.h"

#include "platform/game_object.h"
#include "platform/ui/text.h"
#include "shell/fade_script.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"
#include "support/headless_game.h"
#include "support/log_capture.h"

namespace vantrel::testing {
namespace {

// Steps a headless game through scene changes and looks at the state between frames: which scene
// is active, how dark the fade is and which flags are set. The usual path is LoadScene, fade-out
// with the new scene held back, activation, then fade-in, and only then does _loading_scene clear.
// The waits are built from this constant, the fade-out time in frames at 60 a second plus two
// spare. Most tests first boot to an idle menu, because a load begun during another load takes a
// different path. The last tests cover analytics and vibration on the same game-wide state.
constexpr int kFadeFrames = static_cast<int>(FadeScript::FADE_OUT_SECONDS * 60) + 2;

std::string ActiveScene(HeadlessGame& game) {
  return game.app().scenes().active_scene().name();
}

// Searches the scene that is active now and gives null if it has no main canvas. Each scene has
// its own fade, so fetch it again after a change.
FadeScript* Fade(HeadlessGame& game) {
  GameObject* canvas = game.app().scenes().active_scene().FindWithTag("MainCanvas");
  return canvas ? canvas->FindChild("Fade")->GetComponent<FadeScript>() : nullptr;
}

// Boots into the menu and waits until its fade-in is over.
void BootToIdle(HeadlessGame& game) {
  game.Frames(2 + kFadeFrames);
  ASSERT_EQ(ActiveScene(game), "MainMenuScene");
  ASSERT_FALSE(game.game_data()._loading_scene);
  ASSERT_FALSE(game.game_data()._is_fading);
}

// Nothing has called LoadScene yet, so the first fade runs with _is_fading set but _loading_scene
// clear.
TEST(SceneFlow, FirstSceneFadesInThenIdle) {
  HeadlessGame game;
  game.Frames(2);
  EXPECT_TRUE(game.game_data()._is_fading) << "true from the start";
  EXPECT_FALSE(game.game_data()._loading_scene);
  game.Frames(kFadeFrames);
  EXPECT_FALSE(game.game_data()._is_fading);
  EXPECT_FALSE(Fade(game)->game_object().active_self()) << "the fade hides once it is done";
}

TEST(SceneFlow, AChangeFadesOutHoldsTheSceneThenFadesIn) {
  HeadlessGame game;
  BootToIdle(game);
  GameData& g = game.game_data();
  LogCapture log;
  g.LoadScene("CreateMapScene");
  EXPECT_TRUE(log.Contains("Loading scene CreateMapScene"));
  EXPECT_TRUE(g._loading_scene);
  EXPECT_TRUE(g._is_fading);
  EXPECT_EQ(g._scene_to_load, "CreateMapScene");
  EXPECT_FALSE(g._swipe_scene);

  game.Frames(kFadeFrames / 2);
  EXPECT_EQ(ActiveScene(game), "MainMenuScene") << "held while the screen darkens";
  EXPECT_GT(Fade(game)->alpha(), 0.2f);
  // An asynchronous load stops at 0.9 until it is allowed to activate, so this value means loaded
  // but held.
  EXPECT_FLOAT_EQ(g._scene_AO->progress, 0.9f);

  game.Frames(kFadeFrames);
  EXPECT_EQ(ActiveScene(game), "CreateMapScene");
  EXPECT_TRUE(log.Contains("FadeOutEnd"));
  EXPECT_TRUE(g._loading_scene) << "until the new scene has faded in";
  game.Frames(kFadeFrames);
  EXPECT_FALSE(g._loading_scene);
  EXPECT_FALSE(g._is_fading);
}

// The second request does not wait for a fade or queue behind the first: it logs an error naming
// the scene under way, and its own scene is active two frames later.
TEST(SceneFlow, ASecondLoadDuringALoadActivatesAtOnce) {
  HeadlessGame game;
  BootToIdle(game);
  GameData& g = game.game_data();
  g.LoadScene("CreateMapScene");
  game.Frames(2);
  LogCapture log;
  g.LoadScene("MainMenuScene");
  EXPECT_TRUE(log.Contains("Error, already trying to load scene CreateMapScene"));
  game.Frames(2);
  EXPECT_EQ(ActiveScene(game), "MainMenuScene");
  EXPECT_EQ(g._scene_to_load, "MainMenuScene");
}

TEST(SceneFlow, AChangeWaitsForAReplayFileBeingSaved) {
  HeadlessGame game;
  BootToIdle(game);
  GameData& g = game.game_data();
  g._is_saving_file = true;
  g.LoadScene("CreateMapScene");
  // Four fade lengths are far more than a normal change needs, so only the save flag can be
  // holding the scene back.
  game.Frames(kFadeFrames * 4);
  EXPECT_EQ(ActiveScene(game), "MainMenuScene");
  g._is_saving_file = false;
  // The fade-out ended long ago, so once the flag is clear the change needs no further wait.
  game.Frames(2);
  EXPECT_EQ(ActiveScene(game), "CreateMapScene");
}

// Level 1 in Multiplayer is the exception among races: it fades like an ordinary scene and takes
// no screenshot.
TEST(SceneFlow, TheTutorialRaceGetsAPlainFade) {
  HeadlessGame game;
  BootToIdle(game);
  GameData& g = game.game_data();
  g._game_mode = GameData::GameMode::Multiplayer;
  g._level = 1;
  g.LoadScene("MainScene");
  EXPECT_TRUE(Fade(game)->animation_enabled());
  // The tutorial's level is not shipped yet, so the race goes back to the menu right after it
  // opens: watch for the moment it does open.
  bool opened = false;
  // Steps one frame at a time and stops as soon as the race is active, giving up after two fade
  // lengths.
  for (int i = 0; i < kFadeFrames * 2 && !opened; ++i) {
    game.Frames(1);
    opened = ActiveScene(game) == "MainScene";
  }
  EXPECT_TRUE(opened);
  EXPECT_FALSE(g._swipe_scene);
}

// Runs the same race entry with and without a working renderer. Both must open the race at once;
// they differ in whether a capture exists for the swipe.
TEST(SceneFlow, OtherRacesTakeAScreenshotAndFallBackToAFadeWhenItFails) {
  for (bool renderer_lost : {false, true}) {
    HeadlessGame game;
    BootToIdle(game);
    GameData& g = game.game_data();
    g._game_mode = GameData::GameMode::Multiplayer;
    g._level = 3;
    // Without a renderer there is nothing to capture.
    if (renderer_lost) game.app().renderer().ReleaseDevice();
    LogCapture log;
    g.LoadScene("MainScene");
    FadeScript* fade = Fade(game);
    // The fade's own animation is off on this path and the alpha is set directly, so the half-dark
    // value is there in the same frame as the call.
    EXPECT_FALSE(fade->animation_enabled());
    EXPECT_FLOAT_EQ(fade->alpha(), 0.5f);
    game.Frames(3);
    EXPECT_EQ(ActiveScene(game), "MainScene") << "no fade-out wait on the way into a race";
    // Comparing with renderer_lost checks both ways: the error must appear when the capture fails
    // and must not appear when it works.
    EXPECT_EQ(log.Contains("ScreenCapture.CaptureScreenshotAsTexture Error="), renderer_lost);
    EXPECT_EQ(g._swipe_scene, !renderer_lost);
    if (!renderer_lost) {
      // The capture is the whole last frame of the menu, made opaque for the swipe.
      ASSERT_TRUE(g._screen_shot_texture);
      Image* shot = g._screen_shot_texture->pixels();
      ASSERT_TRUE(shot);
      EXPECT_EQ(shot->width, game.app().renderer().screen_width());
      EXPECT_EQ(shot->height, game.app().renderer().screen_height());
      bool opaque = true;
      // Pixels are four bytes, red, green, blue and alpha, so starting at 3 and stepping by 4
      // visits just the alpha bytes.
      for (std::size_t i = 3; i < shot->rgba.size(); i += 4)
        opaque = opaque && shot->rgba[i] == 255;
      EXPECT_TRUE(opaque);
    }
    // The swipe takes its own time before the scene counts as loaded.
    game.Frames(kFadeFrames + static_cast<int>(FadeScript::SWIPE_SECONDS * 60) + 2);
    EXPECT_FALSE(g._loading_scene);
  }
}

// The dialog hangs under the GameData object and not under a scene's own canvas, so the same path
// must find it after every change.
TEST(SceneFlow, TheDialogBoxWorksInEveryScene) {
  HeadlessGame game;
  BootToIdle(game);
  GameData& g = game.game_data();
  for (const char* scene : {"MainScene", "CreateMapScene"}) {
    g.LoadScene(scene);
    // Three fade lengths leave room for the fade-out, the activation and the fade-in, so the next
    // pass starts from a finished load.
    game.Frames(kFadeFrames * 3);
    ASSERT_EQ(ActiveScene(game), scene);
    g.OpenDialogBox(std::string("Hello from ") + scene, true);
    GameObject* dialog = game.app().scenes().Find("GameData/Canvas/DialogBox");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->ActiveInHierarchy());
    EXPECT_EQ(dialog->Find("Box/Text")->GetComponent<Text>()->text,
              std::string("Hello from ") + scene);
    g.DialogBoxButton();
    EXPECT_FALSE(dialog->ActiveInHierarchy());
  }
}

// Sends a mix of events and reads from the log which ones got out. Dropped are those before the
// backend is ready, those of type Start, the text event with both parameters filled, and
// everything during fake play.
TEST(GameDataServices, AnalyticsDropRules) {
  HeadlessGame game;
  game.Frames(2);
  GameData& g = game.game_data();
  using T = GameData::AnalyticsType;
  {
    LogCapture log;
    g.AnalyticsEvent(T::Complete, "D1Retention", "", "");
    EXPECT_FALSE(log.Contains("Analytics event")) << "nothing before sign-in";
  }
  g._backend_state = GameData::BackendState::Ready;
  LogCapture log;
  g.AnalyticsEvent(T::Complete, "D1Retention", "", "");
  g.AnalyticsEvent(T::Fail, "MultiplayerPlaceO", "Top1", "");
  g.AnalyticsEvent(T::Complete, "FirstLevelPlayStart", "7", "");
  g.AnalyticsEvent(T::Start, "Never", "", "");
  g.AnalyticsEvent(T::Complete, "Never", "a", "b");
  g.AnalyticsEvent(T::Complete, "NewLeague", "3", 1200);
  g.AnalyticsEvent(T::Start, "NeverScore", "x", 1);
  g._fake_play = true;
  g.AnalyticsEvent(T::Complete, "NeverFake", "", "");
  g.AnalyticsEvent(T::Complete, "NeverFake", "x", 2);

  std::vector<std::string> sent;
  for (const auto& line : log.lines()) {
    // The prefix is 16 characters long, so the rest is the event name. A text event is name,
    // parameter and, for Fail, the word Fail: MultiplayerPlaceO and Top1 become
    // MultiplayerPlaceOTop1Fail. The number form gives "NewLeague 3=1200".
    if (line.rfind("Analytics event ", 0) == 0) sent.push_back(line.substr(16));
  }
  EXPECT_EQ(sent, (std::vector<std::string>{"D1Retention", "MultiplayerPlaceOTop1Fail",
                                            "FirstLevelPlayStart7", "NewLeague 3=1200"}));
}

TEST(GameDataServices, VibrationFollowsTheSoundSetting) {
  HeadlessGame game;
  game.Frames(2);
  GameData& g = game.game_data();
  g.Vibrate(50);
  EXPECT_EQ(game.app().system().vibration_requests(), 1) << "\"Sound\" absent counts as on";
  game.app().prefs().SetInt(PrefKeys::SOUND, 0);
  g.Vibrate(50);
  // Still 1: the second call was dropped before it reached the system.
  EXPECT_EQ(game.app().system().vibration_requests(), 1);
  // The same preference also mutes the listener, which takes its volume from it in this call.
  g.UpdateSound();
  EXPECT_EQ(game.app().audio_listener().volume, 0.0f);
}

}  // namespace
}  // namespace vantrel::testing
