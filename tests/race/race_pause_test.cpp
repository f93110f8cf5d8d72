// The pause menu: how it opens and closes, what leaving and retrying cost and count, and the
// sound switches.
#include <gtest/gtest.h>

#include <string>

#include "platform/input/input.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "race/field_race.h"
#include "race/race_fixture.h"
#include "shell/preference_keys.h"

namespace vantrel::testing {
namespace {

// For objects the canvas must hold: a missing path is reported by name. Where an object may be
// absent, Shown is the one to ask.
GameObject& Child(GameScript& race, const char* path) {
  GameObject* o = race._canvas->Find(path);
  EXPECT_NE(o, nullptr) << path;
  return *o;
}

// False for a missing object as well as a hidden one. A parent that is switched off hides its
// children too, so a panel under a closed PauseBoard does not count as shown.
bool Shown(GameScript& race, const char* path) {
  GameObject* o = race._canvas->Find(path);
  return o && o->ActiveInHierarchy();
}

// One press of a key: down for a frame, up for the next.
void Press(RaceRun& run, Key key) {
  run.app->input().Queue(InputEvent::KeyDown(key));
  run.Frames(1);
  // The frame with the key up lets a second Press of the same key count as a new press, which the
  // arrow test relies on.
  run.app->input().Queue(InputEvent::KeyUp(key));
  run.Frames(1);
}

TEST(PauseMenu, EscapeAgainResumesWithTheTimeScaleThatWasInForce) {
  RaceRun run(901);
  run.Boot();
  run.UntilStarted();
  run.Steps(10);
  GameScript& race = run.race();
  // The finish's slow motion, say: the pause must give back exactly what it took.
  run.app->time().time_scale = 0.05f;
  // The flag is set on the race itself, not queued as input, so it stays down until the test
  // clears it.
  race._keys.escape = true;
  run.Frames(1);
  ASSERT_TRUE(Shown(race, "PauseBoard/PauseMenu"));
  EXPECT_TRUE(Shown(race, "UIFade")) << "the race behind is dimmed";
  EXPECT_TRUE(Shown(race, "PauseBoard/PauseMenu/Layout/Retry")) << "a time trial can retry";
  EXPECT_EQ(run.app->time().time_scale, 0.0f);
  // Let go for one frame, so that the second Escape is a press of its own and not the first one
  // still held.
  race._keys.escape = false;
  run.Frames(1);
  race._keys.escape = true;
  run.Frames(1);
  EXPECT_FALSE(Shown(race, "PauseBoard"));
  EXPECT_FALSE(Shown(race, "UIFade"));
  // A resume that simply set the scale to 1 would fail here.
  EXPECT_FLOAT_EQ(run.app->time().time_scale, 0.05f);
}

TEST(PauseMenu, TheWindowLosingFocusPausesARunningRaceOnly) {
  RaceRun run(901);
  run.Boot();
  GameScript& race = run.race();
  run.app->input().Queue({InputEvent::Type::FocusLost});
  run.Frames(1);
  EXPECT_FALSE(Shown(race, "PauseBoard")) << "nothing to stop before the start";
  run.UntilStarted();
  run.Steps(5);
  // The same event as before; what differs is that the race is now running.
  run.app->input().Queue({InputEvent::Type::FocusLost});
  run.Frames(1);
  EXPECT_TRUE(Shown(race, "PauseBoard"));
  EXPECT_EQ(run.app->time().time_scale, 0.0f);
}

TEST(PauseMenu, LeavingARatedRaceAsksWithTheTrophiesAtStakeAndKeepsTheLoss) {
  FieldRace field(Mode::Multiplayer, {{100.0f}}, [](PreferenceStore& p) {
    p.SetInt(PrefKeys::RATING, 5000);
    p.SetInt(PrefKeys::LEAGUE, 13);
  });
  field.run.UntilStarted();
  field.run.Steps(30);
  GameScript& race = field.race();
  // The loss is already booked while the race is still being run, as a negative number. The
  // question shows it without the sign: 30 points, which leaves 5000 - 30 = 4970 at the end.
  ASSERT_LT(race._rating_removed, 0);
  race.PauseGame();
  EXPECT_FALSE(Shown(race, "PauseBoard/PauseMenu/Layout/Retry")) << "a rated race has no retry";
  race.ExitPauseMenu();
  // No frame has run since the call, so ExitPauseMenu itself swaps the menu for the question.
  ASSERT_TRUE(Shown(race, "PauseBoard/AreYouSure"));
  EXPECT_FALSE(Shown(race, "PauseBoard/PauseMenu"));
  EXPECT_EQ(Child(race, "PauseBoard/AreYouSure/Text").GetComponent<Text>()->text,
            "ARE YOU SURE?\nYOU WILL LOSE 30 RATING POINTS");
  // A stray Return does not answer the question; Escape steps back to the menu.
  Press(field.run, Key::Return);
  EXPECT_TRUE(Shown(race, "PauseBoard/AreYouSure"));
  race._keys.escape = true;
  field.run.Frames(1);
  race._keys.escape = false;
  EXPECT_TRUE(Shown(race, "PauseBoard/PauseMenu"));
  EXPECT_FALSE(Shown(race, "PauseBoard/AreYouSure"));
  // Escape withdrew the question, so it is asked again before it is confirmed.
  race.ExitPauseMenu();
  race.ExitPauseMenuConfirm();
  field.run.UntilScene("MainMenuScene");
  EXPECT_EQ(field.prefs().GetInt(PrefKeys::RATING), 4970);
  EXPECT_TRUE(G()._dont_update_elo) << "the next race leaves the hidden rating alone";
  // The pause had set the app's time scale to 0, and the menu scene needs it running again.
  EXPECT_EQ(field.run.app->time().time_scale, 1.0f);
}

TEST(PauseMenu, TheQuestionNamesNoPointsWhenNoneWereTaken) {
  RaceRun run(901);
  run.Boot();
  GameScript& race = run.Started();
  race.PauseGame();
  race.ExitPauseMenu();
  EXPECT_EQ(Child(race, "PauseBoard/AreYouSure/Text").GetComponent<Text>()->text,
            "ARE YOU SURE?\n");
}

TEST(PauseMenu, ARetryCountsTheStepsRacedSoFarOnceAndTheExitOnlyTheLaterOnes) {
  // Declared before the run, so the directory outlives the app that keeps its files there.
  TempDir dir;
  RaceRun run(901, std::nullopt, Mode::TimeTrial, dir.path());
  run.Boot();
  run.UntilStarted();
  run.Steps(600);
  GameScript& first = run.race();
  // Read now, because the retry replaces this race and its clock.
  int steps = first.clock()._frame_count;
  first.PauseGame();
  first.RetryTimetrialButton();
  int after_retry = run.app->prefs().GetInt(PrefKeys::SECONDS_PLAYED, 0);
  // Sixty steps make a second and the remainder is dropped: 659 steps count as 10.
  EXPECT_EQ(after_retry, steps / 60);
  ASSERT_GE(after_retry, 10);
  // The race starts again from its beginning, in a scene of its own.
  for (int i = 0; i < 600 && GameScript::_game_script == &first; ++i)
    run.Frames(1);
  // The wait above ends once the first race is no longer the current one; from here on only
  // run.race() may be used, not the old reference.
  run.Boot();
  run.UntilStarted();
  EXPECT_LT(run.race().clock()._frame_count, steps);
  run.Steps(300);
  int later = run.race().clock()._frame_count;
  run.race().PauseGame();
  run.race().ExitPauseMenu();
  run.race().ExitPauseMenuConfirm();
  run.UntilScene("MainMenuScene");
  // Each part is rounded down by itself: 659 and then 359 steps give 10 + 5 = 15, not the 16 of
  // their sum. Counting the first race again at the exit would make the total too high.
  EXPECT_EQ(run.app->prefs().GetInt(PrefKeys::SECONDS_PLAYED, 0), after_retry + later / 60);
}

TEST(PauseMenu, TheSwitchesFlipSoundAndMusicAndShowWhichIsOn) {
  RaceRun run(901);
  run.Boot();
  GameScript& race = run.Started();
  race.PauseGame();
  auto sprite = [&](const char* path) { return Child(race, path).GetComponent<UIImage>()->sprite; };
  EXPECT_EQ(sprite("PauseBoard/PauseMenu/SoundButton"), race._sound_on_image);
  EXPECT_EQ(sprite("PauseBoard/PauseMenu/MusicButton"), race._music_on_image);
  race.ChangeSound();
  // The default given is the opposite of the value expected, here and below, so a switch that
  // never wrote its key fails the check.
  EXPECT_EQ(run.app->prefs().GetInt(PrefKeys::SOUND, 1), 0);
  EXPECT_EQ(run.app->audio_listener().volume, 0.0f);
  EXPECT_EQ(sprite("PauseBoard/PauseMenu/SoundButton"), race._sound_off_image);
  race.ChangeMusic();
  EXPECT_EQ(run.app->prefs().GetInt(PrefKeys::MUSIC, 1), 0);
  EXPECT_EQ(sprite("PauseBoard/PauseMenu/MusicButton"), race._music_off_image);
  race.ChangeSound();
  race.ChangeMusic();
  EXPECT_EQ(run.app->prefs().GetInt(PrefKeys::SOUND, 0), 1);
  EXPECT_EQ(run.app->audio_listener().volume, 1.0f);
  EXPECT_EQ(sprite("PauseBoard/PauseMenu/MusicButton"), race._music_on_image);
}

TEST(PauseMenu, ArrowsPickAButtonAndReturnPressesIt) {
  RaceRun run(901);
  run.Boot();
  GameScript& race = run.Started();
  race.PauseGame();
  run.Frames(1);
  // Down from the middle of the screen: Retry first, then Exit.
  Press(run, Key::Down);
  Press(run, Key::Down);
  Press(run, Key::Return);
  EXPECT_TRUE(Shown(race, "PauseBoard/AreYouSure")) << "Exit was pressed";
  // Return must act on the picked button alone and not also resume the race.
  EXPECT_TRUE(Shown(race, "PauseBoard")) << "and the board did not close under it";
}

}  // namespace
}  // namespace vantrel::testing
