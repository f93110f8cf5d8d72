// The finish with ghosts: places in the order of arrival, the ratings and coins of a rated race,
// the tutorial's rewards, the best run of the time trial, the podium flight and the result
// board, on real races of the small finishing level 906.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "economy/flying_gem_script.h"
#include "online/get_replays.h"
#include "platform/files.h"
#include "platform/game_object.h"
#include "platform/preference_store.h"
#include "platform/render/camera.h"
#include "platform/render/text_label.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "race/camera_script.h"
#include "race/field_race.h"
#include "race/popup_text_script.h"
#include "race/race_fixture.h"
#include "race/replay_object_script.h"
#include "replays/replay_recorder.h"
#include "replays/replays.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel::testing {
namespace {

// Length of one fixed step. Added to or taken from the player's own finishing time, it puts a
// ghost's arrival exactly one step to either side of the player's.
constexpr float DT = Time::FIXED_DELTA_TIME;

// Takes a path below the inner of the two nested PodiumBoard objects. An object that isn't there
// gives "<missing>", so a renamed board entry shows up as a text mismatch in the expectation
// instead of a crash. An object that is found must carry a Text.
std::string BoardText(GameScript& race, const char* path) {
  GameObject* o = race._canvas->Find(std::string("PodiumBoard/PodiumBoard/") + path);
  return o ? o->GetComponent<Text>()->text : "<missing>";
}

// Only the beginning of each popup is compared: rfind with position 0 can match nowhere but at the
// start. Callers give the place, and the name if it matters, and leave out whatever follows.
bool PopupShown(GameScript& race, const std::string& start) {
  for (PopupTextScript* p : race._popup_texts) {
    if (p->_text.rfind(start, 0) == 0) return true;
  }
  return false;
}

// Every case runs a whole new game in which the player repeats the run that t was taken from.
// Ghost times written relative to t therefore fix who arrives first. Two ghosts at t - 2 and t - 1
// leave the player third, and one at t + 0.5 changes nothing.
TEST(FinishPlaces, TheOrderOfArrivalOnTheFixedStep) {
  const float t = PlayerRun()._replay_time;  // before any other game is made
  struct Case {
    const char* what;
    std::vector<float> ghost_times;
    // The podium step, which stops at 6 however many ghosts are ahead.
    int place;
  };
  for (const Case& c : {
           Case{"no ghosts", {}, 1},
           Case{"one a step before", {t - DT}, 2},
           Case{"one on the same step: the tie goes to the player", {t}, 1},
           Case{"one a step after", {t + DT}, 1},
           Case{"two well before, one after", {t - 2.0f, t - 1.0f, t + 0.5f}, 3},
           Case{"six ahead: still the sixth step", {1, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f}, 6},
       }) {
    SCOPED_TRACE(c.what);
    std::vector<Opponent> field;
    for (float time : c.ghost_times)
      field.push_back({time});
    FieldRace race(Mode::Multiplayer, field);
    race.UntilFinished();
    EXPECT_EQ(race.race()._place, c.place);
    // The field counts ghosts only, so a race alone has 0 opponents and still a first place.
    EXPECT_EQ(race.race()._opponents, static_cast<int>(c.ghost_times.size()));
    EXPECT_TRUE(PopupShown(race.race(), GameScript::PlaceText(c.place) + " "));
    // The announcements count on past the podium's six steps: six ghosts and the player use up
    // places 1 to 7, which leaves 8 for the next finisher, while the player's own _place stays at
    // 6.
    if (c.ghost_times.size() == 6) {
      EXPECT_EQ(GameScript::_next_place, 8) << "the seventh finisher was announced";
    }
  }
}

// The ghost arrives 0.05 s, or three fixed steps, behind the player, when the winner's flight to
// the podium has already begun. Its finish must still be noticed then, and it must get a flight of
// its own.
TEST(FinishPlaces, AGhostFinishingDuringTheFlightIsAnnouncedAndFliesToItsStep) {
  const float t = PlayerRun()._replay_time;
  FieldRace race(Mode::Multiplayer, {{t + 0.05f}});
  race.UntilFinished();
  ASSERT_EQ(race.race()._place, 1);
  // Waits for the player's landing, with a limit so that a flight that never ends fails the
  // expectations below instead of hanging the test.
  for (int i = 0; i < 600 && !race.race()._reached_podium; ++i)
    race.run.Frames(1);
  EXPECT_TRUE(PopupShown(race.race(), "2nd Ghost0 ")) << "in the slow motion of the flight";
  auto* ghost = dynamic_cast<ReplayObjectScript*>(race.race()._replays->_replay_objects_scripts[0]);
  ASSERT_NE(ghost, nullptr);
  EXPECT_EQ(ghost->_podium_place, 2);
  // The ghost set off after the player, so it gets another 300 frames (5 s of the headless clock)
  // to reach its step before its position is compared.
  for (int i = 0; i < 300; ++i)
    race.run.Frames(1);
  Vec2 step2 = race.race()._podium->FindChild("Place2")->transform().position().xy();
  Vec2 at = ghost->_character_sprite->transform().position().xy();
  EXPECT_NEAR(at.x, step2.x, 1e-3f);
  EXPECT_NEAR(at.y, step2.y, 1e-3f);
  EXPECT_FLOAT_EQ(ghost->_animation_alpha, 1.0f);
}

// Two checks in one: the label during a real race, then the wording alone for places that this
// small field can't produce.
TEST(FinishPlaces, TheLivePlaceFollowsTheRouteAndReadsTenthFromTen) {
  const float t = PlayerRun()._replay_time;
  FieldRace race(Mode::Multiplayer, {{t - 1.5f}});
  race.run.UntilStarted();
  // One second into the race, long enough for a ghost that is 1.5 s faster over the whole level to
  // have pulled ahead.
  race.run.Steps(60);
  Text* label = race.race()._canvas->FindChild("CurrentPlace")->GetComponent<Text>();
  EXPECT_EQ(race.race()._current_place, 2) << "the faster ghost is ahead on the route";
  EXPECT_EQ(label->text, "2nd");
  // SetPlaceString writes into whichever Text it is handed, so a bare one outside any scene will
  // do. From 10 up the wording stays the same: 10 and 23 both read "10th".
  Text text;
  for (auto [place, shown] : std::vector<std::pair<int, std::string>>{{1, "1st"},
                                                                      {2, "2nd"},
                                                                      {3, "3rd"},
                                                                      {4, "4th"},
                                                                      {9, "9th"},
                                                                      {10, "10th"},
                                                                      {23, "10th"}}) {
    GameScript::SetPlaceString(&text, place);
    EXPECT_EQ(text.text, shown) << place;
  }
}

// With no opponents the label for the live place stays empty, but _place is still set, because the
// podium needs a step to put the player on.
TEST(FinishPlaces, APlayerRacingAloneIsToldNoPlace) {
  FieldRace race(Mode::TimeTrial, {});
  race.UntilFinished();
  GameScript& r = race.race();
  EXPECT_EQ(r._canvas->FindChild("CurrentPlace")->GetComponent<Text>()->text, "");
  EXPECT_EQ(r._place, 1) << "the podium's first step is still the player's";
}

// The rated race's rewards: trophies, the hidden rating and the bonus coins, with the loss the
// start took settled once.
TEST(FinishRewards, RatingsAndCoinsOfARatedRace) {
  const float t = PlayerRun()._replay_time;
  const float before = t - 1.0f, after = t + 1.0f;
  // One rated race: the preferences it starts from, the ghosts it meets, and what must be stored
  // both after the start and after the finish.
  struct Case {
    const char* what;
    int rating;
    int league;
    std::vector<float> ghosts;
    int place;
    // The start already takes the loss of a last place, so that leaving early can't avoid it. In
    // league 13 that is 5000 - 30 = 4970; at rating 0 in league 1 nothing is taken.
    int rating_during;  // after the start's provisional loss
    // Measured from the rating before the race, not from the lowered one. The league 13 win goes
    // 5000, 4970, 5030: the change is +30, though the finish itself puts back 60.
    int rating_change;
    int bonus_base;  // times the coin multiplier
    // Not decided by the place alone: third of six cheers, third of three does not.
    bool cheer;
    // The hidden rating's change against an even field of 1500: 256 times the share of the
    // field beaten less the even chance of a half, rounded towards zero.
    int elo_change;
  };
  // The hidden rating traced through the cases: with two of five ghosts ahead, three fifths are
  // beaten, and 256 * (0.6 - 0.5) = 25.6 becomes 25. Beating everyone gives 256 * 0.5 = 128,
  // beating no one gives -128, and a race alone changes nothing.
  for (const Case& c : {
           Case{"five ghosts, two ahead",
                0,
                1,
                {before, before, after, after, after},
                3,
                0,
                20,
                15 + 25,
                true,
                25},
           Case{"alone", 0, 1, {}, 1, 0, 0, 25, true, 0},
           Case{"league 13: -30 at the start, a win ends at +30",
                5000,
                13,
                {after, after, after, after, after},
                1,
                4970,
                30,
                50,
                true,
                128},
           Case{
               "league 13, last of two", 5000, 13, {before, before}, 3, 4970, -30, 25, false, -128},
       }) {
    SCOPED_TRACE(c.what);
    std::vector<Opponent> field;
    // Each ghost gets the same hidden rating as the player, which makes the expected share exactly
    // a half and keeps the numbers in the table simple.
    for (float time : c.ghosts)
      field.push_back({time, 1500});
    // Both ratings and the league have to be stored before the start, because the start takes its
    // provisional loss from them.
    FieldRace race(Mode::Multiplayer, field, [&](PreferenceStore& p) {
      p.SetInt(PrefKeys::RATING, c.rating);
      p.SetInt(PrefKeys::LEAGUE, c.league);
      p.SetInt(PrefKeys::ELO_RATING, 1500);
    });
    race.run.UntilStarted();
    EXPECT_EQ(race.prefs().GetInt(PrefKeys::RATING), c.rating_during);
    // Last place in an even field is 256 * (0 - 0.5) = -128 whatever the number of ghosts. Without
    // ghosts there is nobody to lose to, so nothing is taken.
    int elo_loss = c.ghosts.empty() ? 0 : -128;
    EXPECT_EQ(race.prefs().GetInt(PrefKeys::ELO_RATING), 1500 + elo_loss)
        << "the even match's last place, taken at the start";
    // Read after the start and before the finish, so that the difference below is the finish's
    // payment alone.
    int money = race.prefs().GetInt(PrefKeys::MONEY, 0);
    race.UntilFinished();
    GameScript& r = race.race();
    ASSERT_EQ(r._place, c.place);
    EXPECT_EQ(r._rating_change, c.rating_change);
    EXPECT_EQ(race.prefs().GetInt(PrefKeys::RATING), c.rating + c.rating_change);
    // From the rating before the race.
    int e = c.elo_change;
    EXPECT_EQ(r._elo_rating_change, e);
    EXPECT_EQ(race.prefs().GetInt(PrefKeys::ELO_RATING), 1500 + e);
    // One race counts as one game, although the hidden rating is written twice, at the start and
    // at the finish. A race alone counts as well.
    EXPECT_EQ(race.prefs().GetInt(PrefKeys::ELO_RATING_GAMES), 1);
    int bonus = c.bonus_base * GameData::GetCoinMultiplier(race.prefs());
    EXPECT_EQ(r._coins_bonus, bonus);
    EXPECT_EQ(race.prefs().GetInt(PrefKeys::MONEY) - money, bonus);
    // The board writes the plus itself, for zero too ("+0"); a negative number brings its own
    // minus sign from to_string.
    EXPECT_EQ(BoardText(r, "PlaceBoard/Rating/RatingInput"),
              (c.rating_change >= 0 ? "+" : "") + std::to_string(c.rating_change));
    EXPECT_EQ(BoardText(r, "PlaceBoard/Rating/BonusInput"), "+" + std::to_string(bonus));
    EXPECT_EQ(r._race_finish_happy_cheer, c.cheer);
    // The recording has to carry the settled ratings, not the lowered ones that the start stored.
    const ReplayData& recorded = G()._replay_recorder->_replay_data;
    EXPECT_EQ(recorded._rating, c.rating + c.rating_change) << "for the upload";
    EXPECT_EQ(recorded._elo_rating, 1500 + e);
  }
}

// A win of a rated race counts towards the day's mission, once one has started, up to its three.
TEST(FinishRewards, ARatedWinCountsTowardsTheDaysMission) {
  const float t = PlayerRun()._replay_time;
  // A case is one race with the mission's stored state before and after it. Only a multiplayer win
  // with a mission day set may raise the count, and never above three.
  struct Case {
    const char* what;
    Mode mode;
    float ghost;  // the ghost's time: behind the player for a win
    // Zero means that no mission has started; then even a win leaves the stored count as it was.
    int mission_day;
    int wins_before;
    int wins_after;
  };
  for (const Case& c : {
           Case{"a win", Mode::Multiplayer, t + 1.0f, 20000, 1, 2},
           Case{"a win past three", Mode::Multiplayer, t + 1.0f, 20000, 3, 3},
           Case{"second place", Mode::Multiplayer, t - 1.0f, 20000, 1, 1},
           Case{"no mission yet", Mode::Multiplayer, t + 1.0f, 0, 1, 1},
           Case{"a time trial", Mode::TimeTrial, t + 1.0f, 20000, 1, 1},
       }) {
    SCOPED_TRACE(c.what);
    FieldRace race(c.mode, {{c.ghost}}, [&c](PreferenceStore& prefs) {
      // The day and the count are separate preferences, so the case without a mission can still
      // hold a count of 1 and show that it isn't touched.
      prefs.SetInt(PrefKeys::MISSION_DAY, c.mission_day);
      prefs.SetInt(PrefKeys::MISSION_STATE, c.wins_before);
    });
    race.UntilFinished();
    EXPECT_EQ(race.prefs().GetInt(PrefKeys::MISSION_STATE, 0), c.wins_after);
  }
}

// The ghost needs 100 s, so nobody finishes in the half second raced here. Leaving must neither
// give the provisional loss back nor take it a second time: 5000 - 30 = 4970, and 1500 - 128 for
// the hidden rating.
TEST(FinishRewards, LeavingARatedRaceKeepsTheStartsLoss) {
  FieldRace race(Mode::Multiplayer, {{100.0f}}, [](PreferenceStore& p) {
    p.SetInt(PrefKeys::RATING, 5000);
    p.SetInt(PrefKeys::LEAGUE, 13);
  });
  race.run.UntilStarted();
  race.run.Steps(30);
  race.race().ExitToMenu();
  // The menu scene loads on a thread, so the preferences are read once it is active and the race
  // has been left for good.
  race.run.UntilScene("MainMenuScene");
  EXPECT_EQ(race.prefs().GetInt(PrefKeys::RATING), 4970);
  EXPECT_EQ(race.prefs().GetInt(PrefKeys::ELO_RATING), 1500 - 128);
}

// Level 1 is the tutorial by its number; the fixture lays the track of test level 906 under it.
// The rewards are fixed, so the test puts the player third on purpose and still expects a winner's
// bonus.
TEST(FinishRewards, TheTutorialPaysItsFixedRewardsWhateverThePlace) {
  RaceRun run(1, WALK, Mode::Multiplayer);
  run.Boot();
  PreferenceStore& prefs = run.app->prefs();
  // Stands for a player who was invited by another. The finish is then expected to set
  // INVITED_FINISHED_TUTORIAL along with FINISHED_TUTORIAL.
  prefs.SetInt(PrefKeys::INVITED_BY_ID, 7);
  int money = prefs.GetInt(PrefKeys::MONEY, 0);
  // Thirty frames are half a second, a tight limit on purpose: the tutorial has to start without
  // the usual wait for a countdown.
  for (int i = 0; i < 30 && !run.race()._race_started; ++i)
    run.Frames(1);
  GameScript& race = run.race();
  ASSERT_TRUE(race._race_started) << "the tutorial starts as soon as its mentor is in";
  EXPECT_FALSE(race._canvas->FindChild("Ready")->active_self()) << "without Ready";
  EXPECT_EQ(race._opponents, 1);
  auto* mentor = dynamic_cast<ReplayObjectScript*>(race._replays->_replay_objects_scripts[0]);
  ASSERT_TRUE(mentor && mentor->_initialized) << "the built-in run Fake10";
  EXPECT_EQ(mentor->player_name(), "Mentor");
  EXPECT_TRUE(mentor->_looped_replay);
  // Two finishers ahead of the player, announced as ghosts are.
  race.FinishedRace("Fast", 1.0f);
  race.FinishedRace("Faster", 1.5f);
  for (int i = 0; i < 2000 && !race._game_ended; ++i)
    run.Steps(1);
  ASSERT_TRUE(race._game_ended);
  EXPECT_EQ(race._place, 3);
  EXPECT_EQ(race._rating_change, 100);
  EXPECT_EQ(prefs.GetInt(PrefKeys::RATING), 100) << "no loss was taken at the start";
  // The winner's bonus, whatever the place: 50 coins times the player's multiplier.
  int bonus = 50 * GameData::GetCoinMultiplier(prefs);
  EXPECT_EQ(race._coins_bonus, bonus);
  EXPECT_EQ(prefs.GetInt(PrefKeys::MONEY) - money, bonus);
  EXPECT_EQ(prefs.GetInt(PrefKeys::FINISHED_TUTORIAL), 1);
  EXPECT_EQ(prefs.GetInt(PrefKeys::INVITED_FINISHED_TUTORIAL), 1);
  // Finishing the tutorial opens the next level.
  EXPECT_EQ(prefs.GetInt(PrefKeys::LevelOpen(2)), 1);
  EXPECT_EQ(race._loop_state, 1) << "the mentor's next loop";
  EXPECT_FALSE(Files::Exists(Replays::BestReplayPath(1, 0))) << "the tutorial keeps no best run";
}

// Follows one finish from the arrival through the flight, the count-up and the boost offer to the
// menu. The steps build on each other: each check relies on the state the one before it left, so
// their order matters.
TEST(FinishSequence, FliesOntoItsStepCountsUpTheBoardAndATouchGoesToTheMenu) {
  const float t = PlayerRun()._replay_time;
  // One ghost half a second ahead makes the player second; the other, 3 s behind, keeps the player
  // from being last.
  FieldRace race(Mode::Multiplayer, {{t - 0.5f}, {t + 3.0f}});
  race.UntilFinished();
  GameScript& r = race.race();
  ASSERT_EQ(r._place, 2);
  EXPECT_TRUE(r._race_finish_happy_cheer);
  EXPECT_EQ(r._finished_race_state, GameScript::FinishState::Flight);
  // A finish that cheers is flown in slow motion. Normal speed has to be back by the time the
  // board counts up, which is checked after the flight.
  EXPECT_FLOAT_EQ(race.run.app->time().time_scale, GameScript::ZOOM_TIME_SCALE);
  EXPECT_FALSE(r._camera_script->_following_player);
  r.TouchToContinue();
  EXPECT_FALSE(r._left_for_menu) << "a touch before the board has counted up does nothing";
  // Frames pass at the slowed time scale here, so the flight takes more of them than its length in
  // game time suggests.
  for (int i = 0; i < 2000 && r._finished_race_state == GameScript::FinishState::Flight; ++i) {
    race.run.Frames(1);
  }
  ASSERT_EQ(r._finished_race_state, GameScript::FinishState::CountUp);
  Vec2 step = r._podium->FindChild("Place2")->transform().position().xy();
  EXPECT_NEAR(r.CharacterPosition().x, step.x, 1e-4f);
  EXPECT_NEAR(r.CharacterPosition().y, step.y, 1e-4f);
  // The flight may end on any number of whole turns. The remainder maps an angle to the nearest
  // distance from upright, so 720 gives 0 and 359.9995 gives -0.0005, which a plain comparison
  // with 0 would reject.
  EXPECT_NEAR(std::remainder(r._character_sprite->transform().rotation(), 360.0f), 0.0f, 1e-3f)
      << "lands upright";
  EXPECT_NEAR(std::remainder(r._character_animation_object->transform().rotation(), 360.0f), 0.0f,
              1e-3f)
      << "and is drawn upright";
  EXPECT_FLOAT_EQ(race.run.app->time().time_scale, 1.0f);
  // The camera ends on the zoom worked out for this podium view. PODIUM_ZOOM is its lower bound:
  // the view may be wider than that, but not closer.
  EXPECT_FLOAT_EQ(r._camera_script->_orthographic_size, r._podium_view.zoom);
  EXPECT_GE(r._podium_view.zoom, GameScript::PODIUM_ZOOM);
  EXPECT_FLOAT_EQ(r._finish_controls_alpha, 0.0f);
  EXPECT_TRUE(r._canvas->FindChild("PodiumBoard")->active_self());
  EXPECT_EQ(BoardText(r, "PlaceBoard/PlaceInput"), "2nd");
  // The player's name stands over the character on its step.
  GameObject& name = *r._player_name_label_object;
  EXPECT_EQ(name.FindChild("Name")->GetComponent<TextLabel>()->text, G()._player_name);
  EXPECT_FALSE(G()._player_name.empty());
  EXPECT_FLOAT_EQ(name.FindChild("Name")->GetComponent<TextLabel>()->color.a, 1.0f);
  EXPECT_NEAR(Vec2::Distance(name.transform().position().xy(), step), 0.0f, 1e-4f);
  // The coins count up over 1.5 s, then fly to the money bar.
  race.run.Frames(45);
  int shown = std::stoi(BoardText(r, "PlaceBoard/Rating/BonusInput").substr(1));
  EXPECT_GT(shown, 0);
  EXPECT_LT(shown, r._coins_bonus);
  // Together with the 45 before, 105 frames make 1.75 s, past the end of the 1.5 s count.
  race.run.Frames(60);
  EXPECT_EQ(BoardText(r, "PlaceBoard/Rating/BonusInput"), "+" + std::to_string(r._coins_bonus));
  EXPECT_TRUE(r._podium_coins_fly);
  EXPECT_EQ(BoardText(r, "TimeBoard/TimeInput"), GameData::TimeToText(r.clock()._race_time));
  race.UntilBoard();
  GameObject* touch = r._canvas->Find("PodiumBoard/TouchToContinue");
  EXPECT_TRUE(touch->active_self());
  // The boost offer opens, holds the touch to continue while open, and can be declined.
  GameObject* offer = r._canvas->Find("PodiumBoard/PodiumBoard/PrestigeBoost/Panel");
  // The panel is only the opened offer; its parent is what shows that an offer is made at all.
  ASSERT_TRUE(offer->parent()->active_self()) << "offered for the race's coins";
  r.BoostButtonClicked();
  EXPECT_TRUE(offer->ActiveInHierarchy());
  r.TouchToContinue();
  EXPECT_FALSE(r._left_for_menu);
  r.BoostCancelButtonClicked();
  EXPECT_FALSE(offer->ActiveInHierarchy());
  // Declining leaves no coins waiting for a reward.
  EXPECT_EQ(G()._reward_ad_coins, 0);
  // Read just before the touch that leaves, so that the rise seen in the menu comes from leaving
  // the race.
  int seconds = race.prefs().GetInt(PrefKeys::SECONDS_PLAYED, 0);
  r.TouchToContinue();
  race.run.UntilScene("MainMenuScene");
  EXPECT_GT(race.prefs().GetInt(PrefKeys::SECONDS_PLAYED, 0), seconds);
}

// On the podium every place, its racer and the name over it stay clear of the result board,
// the list of finishers and "Touch to continue", at every window shape.
TEST(FinishSequence, ThePodiumIsSeenWholeBesideTheBoards) {
  const float t = PlayerRun()._replay_time;
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{1024, 768}, std::pair{1680, 720}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    FieldRace race(Mode::Multiplayer, {{t - 0.5f}, {t + 0.1f}, {t + 0.2f}, {t + 0.3f}, {t + 0.4f}},
                   {}, LEVEL, WALK, false, {w, h});
    race.UntilBoard();
    race.run.Frames(2);  // "Touch to continue" laid out
    GameScript& r = race.race();
    // Turns the corners of a UI rectangle into screen pixels, the lower left one first. Screen y
    // grows upwards, so first.y is a bottom edge and second.y a top edge.
    auto screen_rect = [&](const char* path) {
      auto* rt = r._canvas->Find(path)->GetComponent<RectTransform>();
      Vec2 a = rt->to_screen().Apply(rt->rect().min), b = rt->to_screen().Apply(rt->rect().max());
      return std::pair{a, b};
    };
    float board_left = screen_rect("PodiumBoard/PodiumBoard").first.x;
    float touch_top = screen_rect("PodiumBoard/TouchToContinue").second.y;
    float list_bottom = screen_rect("PopupPlace/Text6").first.y;
    // The podium stands in the world and the boards on the canvas. They can only be compared in
    // pixels, so the podium's points go through the race's camera.
    const Camera& camera = *r._main_camera->GetComponent<Camera>();
    for (int place = 1; place <= 6; ++place) {
      Vec2 at = r._podium->FindChild("Place" + std::to_string(place))->transform().position().xy();
      // The racer's name over its head, and the foot of its step.
      Vec2 name_left = camera.WorldToScreenPoint(at + Vec2{-1.0f, 1.2f});
      Vec2 name_right = camera.WorldToScreenPoint(at + Vec2{1.0f, 1.2f});
      Vec2 foot = camera.WorldToScreenPoint(at + Vec2{0.0f, -3.2f});
      // Name and foot have to fit a frame made of the window's left edge, the result board on the
      // right, the finishers' list above and the touch text below.
      EXPECT_GT(name_left.x, 0.0f) << "place " << place;
      EXPECT_LT(name_right.x, board_left) << "place " << place;
      EXPECT_LT(name_left.y, list_bottom) << "place " << place;
      EXPECT_GT(foot.y, touch_top) << "place " << place;
    }
  }
}

// Three ghosts ahead make the player fourth and last, which brings no cheer. Time must then run at
// normal speed right after the finish, unlike the second place in the test above.
TEST(FinishSequence, APoorFinishSkipsTheSlowMotionCloseUp) {
  const float t = PlayerRun()._replay_time;
  FieldRace race(Mode::Multiplayer, {{t - 1.0f}, {t - 0.5f}, {t - 0.2f}});
  race.UntilFinished();
  ASSERT_EQ(race.race()._place, 4);
  EXPECT_FALSE(race.race()._race_finish_happy_cheer);
  race.run.Frames(2);
  EXPECT_FLOAT_EQ(race.run.app->time().time_scale, 1.0f);
}

// The time trial's ghosts are the player's best runs with the ropes it owns.
TEST(TimeTrial, ABestRunIsReplacedOnlyByAFasterRunWithTheSameRope) {
  // Outlives every race below. Each call of the lambda makes a new game on this one folder, and so
  // finds the best runs that the earlier ones saved.
  TempDir dir;
  auto race = [&](const char* script, int rope) {
    RaceRun run(LEVEL, script, Mode::TimeTrial, dir.path());
    // Rope 3 has to be owned before it can be the current one. Both preferences are set before the
    // first frame, while the race is not yet built.
    run.app->prefs().SetInt(PrefKeys::RopeLevel(3), 1);
    run.app->prefs().SetInt(PrefKeys::CURRENT_ROPE, rope);
    run.UntilStarted();
    for (int i = 0; i < 2000 && !run.race()._game_ended; ++i)
      run.Steps(1);
    EXPECT_TRUE(run.race()._game_ended);
    EXPECT_TRUE(run.race()._race_finish_happy_cheer) << "a time trial always cheers";
    // The best run is written by a routine that goes on after the finish. Returning destroys the
    // game, so the routine must be done first or the file might not be there for the next race.
    for (int i = 0; i < 300 && G().IsRoutineRunning(run.race()._best_run_save); ++i) {
      run.Frames(1);
    }
    return std::pair(run.race().clock()._race_time, run.race()._opponents);
  };
  // A file that doesn't exist reads as an empty string, so "empty" below means that this rope has
  // no best run yet.
  auto bytes = [&](int rope) {
    return Files::ReadAllBytes(dir.path() / "replays" /
                               ("BestV2906_" + std::to_string(rope) + ".dat"))
        .value_or("");
  };
  auto [first, ghosts] = race(WALK, 0);
  EXPECT_EQ(ghosts, 0);
  std::string best = bytes(0);
  ASSERT_FALSE(best.empty());
  // Waits 30 steps, half a second, and then makes its run, so it is sure to come in after the
  // first one.
  auto [slower, ghosts2] = race("30 -\n600 R\n", 0);
  EXPECT_GT(slower, first);
  EXPECT_EQ(ghosts2, 1) << "its own best run";
  EXPECT_EQ(bytes(0), best) << "a slower run keeps the best run";
  race(WALK, 0);
  EXPECT_EQ(bytes(0), best) << "and so does one as fast";
  EXPECT_TRUE(bytes(3).empty());
  // Starts 40 steps late, so it is slower than rope 0's best. It must be saved all the same,
  // because each rope has its own file and is compared with that alone.
  auto [other_rope, ghosts3] = race("40 -\n600 R\n", 3);
  EXPECT_GT(other_rope, first);
  EXPECT_FALSE(bytes(3).empty()) << "the first best run of rope 3, though slower than rope 0's";
  EXPECT_EQ(bytes(0), best);
  // Rope 3's first run has to load as a replay here, before the next race writes over it.
  auto faster = ReplayData::LoadNow(dir.path() / "replays" / "BestV2906_3.dat");
  ASSERT_TRUE(faster);
  // A faster run of rope 3 replaces it.
  race(WALK, 3);
  auto replaced = ReplayData::LoadNow(dir.path() / "replays" / "BestV2906_3.dat");
  ASSERT_TRUE(replaced);
  EXPECT_FLOAT_EQ(replaced->_replay_time, first);
  EXPECT_EQ(replaced->_rope_number, 3);
}

// Asks for a new race in the frame the race ends, after the race's own updates, and notes the
// run as it was raced and the save the finish started.
class NewRaceAtTheFinish : public Component {
 public:
  void Update() override {
    GameScript* race = GameScript::_game_script;
    // Acts once, in the first frame in which the race has ended. Without the check on raced, every
    // later frame would ask for yet another scene.
    if (raced || !race || !race->_game_ended) return;
    // A copy, not a reference: the new race brings a recorder of its own, and the comparison at
    // the end needs the run as it stood in this frame.
    raced = G()._replay_recorder->_replay_data;
    recorder = G()._replay_recorder.get();
    save = race->_best_run_save;
    app().scenes().LoadSceneAsync("MainScene");
  }

  std::optional<ReplayData> raced;
  // Kept only to compare addresses with the new race's recorder. It doesn't own the recorder and
  // must not be followed once the new race is built.
  const ReplayRecorder* recorder = nullptr;
  // The id of the saving routine, by which the test can ask whether it is still running after the
  // race that started it is gone.
  std::uint64_t save = 0;
};

// A new race is built in the frame the finish starts saving the best run, before the save has
// taken its turn. The save keeps the run it was given, and the new race records into a buffer
// of its own.
TEST(TimeTrial, ARaceBuiltWhileTheBestRunIsSavedLeavesTheSaveItsRun) {
  TempDir dir;
  RaceRun run(LEVEL, WALK, Mode::TimeTrial, dir.path());
  run.UntilStarted();
  // On an object that outlives the race scene.
  GameObject& watcher = run.app->scenes().active_scene().CreateObject("NewRaceAtTheFinish");
  run.app->scenes().DontDestroyOnLoad(watcher);
  auto& spy = watcher.AddComponent<NewRaceAtTheFinish>();
  // Waits for the watcher's copy and not for _game_ended: the race controller is about to be
  // replaced, while the watcher stays.
  for (int i = 0; i < 2000 && !spy.raced; ++i)
    run.Steps(1);
  ASSERT_TRUE(spy.raced);
  const ReplayData raced = *spy.raced;
  const std::uint64_t save = spy.save;
  // The premise of the test: the save must still be under way when the new race has been asked
  // for, or the two would never overlap.
  ASSERT_TRUE(G().IsRoutineRunning(save));
  // The file is written on a worker: wait by the wall clock.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (G().IsRoutineRunning(save) && std::chrono::steady_clock::now() < deadline)
    run.Frames(1);
  ASSERT_FALSE(G().IsRoutineRunning(save));
  EXPECT_NE(G()._replay_recorder.get(), spy.recorder) << "the new race records on its own";

  auto saved = ReplayData::LoadNow(dir.path() / "replays" / "BestV2906_0.dat");
  ASSERT_TRUE(saved);
  // Asserted, not just expected: the loop below uses this count as an index into both recordings.
  ASSERT_EQ(saved->_number_of_frames, raced._number_of_frames);
  EXPECT_EQ(saved->_replay_time, raced._replay_time);
  for (int i = 0; i < raced._number_of_frames; ++i) {
    const auto k = static_cast<std::size_t>(i);
    ASSERT_EQ(saved->_replay_frames[k].position(), raced._replay_frames[k].position()) << i;
  }
}

// Rope 7 has a best run on disk but isn't owned. All eight files hold the same run, so only
// ownership can tell them apart: seven are eligible, and five of those may race.
TEST(TimeTrial, FiveOfTheOwnedRopesBestRunsOrNoneWithGhostsOff) {
  const ReplayData& player = PlayerRun();
  for (int ghost_setting : {1, 0}) {
    TempDir dir;
    RaceRun run(LEVEL, WALK, Mode::TimeTrial, dir.path());
    run.Frames(1);
    PreferenceStore& prefs = run.app->prefs();
    prefs.SetInt(PrefKeys::GHOST, ghost_setting);
    for (int rope : {0, 1, 2, 3, 4, 5, 6, 7}) {
      if (rope != 7) prefs.SetInt(PrefKeys::RopeLevel(rope), 1);
      // The runs must be in place before the race gathers its ghosts, so they are written after a
      // single frame and well before the start signal.
      WriteRun(Replays::BestReplayPath(LEVEL, rope), player, {"Me", 0, 1500, 10, rope});
    }
    run.UntilStarted();
    GameScript& race = run.race();
    std::vector<int> ropes;
    // There can be more slots than ghosts, so only the slots with a loaded replay are counted.
    for (int i = 0; i < race._replays->slot_count(); ++i) {
      auto* ghost = dynamic_cast<ReplayObjectScript*>(
          race._replays->_replay_objects_scripts[static_cast<std::size_t>(i)]);
      if (ghost && ghost->_initialized) ropes.push_back(ghost->_replay_data->_rope_number);
    }
    EXPECT_FALSE(race._canvas->Find("Ready/PlayerInfoList")->active_self());
    // With ghosts switched off the same eight files must bring no opponent at all; the checks for
    // five don't apply.
    if (ghost_setting == 0) {
      EXPECT_EQ(race._opponents, 0);
      EXPECT_TRUE(ropes.empty());
      continue;
    }
    EXPECT_EQ(race._opponents, 5);
    ASSERT_EQ(ropes.size(), 5u);
    for (int rope : ropes)
      EXPECT_LT(rope, 7) << "rope 7 is not owned";
    // unique only drops equal neighbours, so without sorting 1, 3, 1 would pass as three different
    // ropes. Getting the end back means that no rope was used twice.
    std::sort(ropes.begin(), ropes.end());
    EXPECT_EQ(std::unique(ropes.begin(), ropes.end()), ropes.end());
  }
}

// The clock at the top runs with the race; in a time trial the gap beneath it says how far
// behind the best run (or ahead of it) the player is at the same place.
TEST(RaceClock, TheTimeRunsAndTheTimeTrialShowsTheGapToTheBestRun) {
  struct Case {
    const char* name;
    const char* script;
    bool best_run;
  };
  const Case cases[] = {
      {"the same pace", WALK, true},
      {"a late start", "30 -\n600 R\n", true},
      {"no best run yet", WALK, false},
  };
  const ReplayData& best = PlayerRun();  // before any other game is made
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    RaceRun run(LEVEL, c.script, Mode::TimeTrial, dir.path());
    run.Frames(1);
    // Stored for rope 0 and before the start, so that the race finds it as the run to measure the
    // gap against.
    if (c.best_run) WriteRun(Replays::BestReplayPath(LEVEL, 0), best, {"Me"});
    run.UntilStarted();
    GameScript& race = run.race();
    GameObject* clock = race._canvas->Find("RaceClock");
    ASSERT_NE(clock, nullptr);
    // Half of the best run's time, turned into whole steps: a run of 6 s would give about 180.
    // Even the late starter is still racing then.
    run.Steps(static_cast<int>(best._replay_time / 2 / Time::FIXED_DELTA_TIME));
    ASSERT_FALSE(race._game_ended);
    EXPECT_TRUE(clock->active_self());
    EXPECT_EQ(clock->GetComponent<Text>()->text, GameData::TimeToText(race.clock()._race_time));
    // Copied now, because the clock is hidden on the podium and the finishing time it is compared
    // with isn't known until later.
    std::string gap = clock->FindChild("Gap")->GetComponent<Text>()->text;
    for (int i = 0; i < 2000 && !race._reached_podium; ++i)
      run.Frames(1);
    ASSERT_TRUE(race._reached_podium);
    run.Frames(1);
    EXPECT_FALSE(clock->active_self()) << "the podium shows the final time";
    if (!c.best_run) {
      EXPECT_EQ(gap, "");
      continue;
    }
    // The same moves, started later: half-way the gap is what it is at the finish.
    ASSERT_GT(gap.size(), 1u);
    bool behind = gap[0] == '+';
    // Behind is written with an ASCII plus, one byte; otherwise the text begins with a typographic
    // minus, three bytes in UTF-8. That is why the number starts at 1 or at 3.
    EXPECT_TRUE(behind || gap.rfind("\xE2\x88\x92", 0) == 0) << gap;
    float value = std::stof(gap.substr(behind ? 1 : 3));
    // The sign is put back, positive for behind. The margin of 0.04 s is a little over two fixed
    // steps, for the rounding of the text and of the position.
    EXPECT_NEAR(behind ? value : -value, race.clock()._race_time - best._replay_time, 0.04f) << gap;
  }
}

// The board is laid out in screen space and the coins fly in a space of their own. IconSpace has
// to bring the two together, or the burst would start away from the icon.
TEST(FinishSequence, TheBoardsCoinsBurstFromTheBoardsCoinOnScreen) {
  const float t = PlayerRun()._replay_time;
  FieldRace race(Mode::Multiplayer, {{t + 3.0f}});
  race.UntilFinished();
  GameScript& r = race.race();
  for (int i = 0; i < 2000 && !r._podium_coins_fly; ++i)
    race.run.Frames(1);
  ASSERT_TRUE(r._podium_coins_fly);
  // Without a bonus there would be no coins to look at.
  ASSERT_GT(r._coins_bonus, 0);
  auto* icon = r._canvas->Find("PodiumBoard/PodiumBoard/PlaceBoard/Rating/CoinIcon");
  ASSERT_NE(icon, nullptr);
  Vec2 from = r.IconSpace(icon->GetComponent<RectTransform>()->ScreenCenter());
  int flying = 0;
  for (GameObject* coin : r._flying_coins) {
    auto* burst = coin->GetComponent<FlyingGemScript>();
    // The list can also hold coins that are hidden or don't belong to a burst; they say nothing
    // about where this one began.
    if (!coin->active_self() || !burst) continue;
    ++flying;
    // One frame of flight at most away from where it started.
    EXPECT_LT(Vec2::Distance(burst->_position, from), 80.0f);
  }
  // The distance check alone would pass with no coin in flight, so at least one must have been
  // looked at.
  EXPECT_GT(flying, 0);
}

}  // namespace
}  // namespace vantrel::testing
