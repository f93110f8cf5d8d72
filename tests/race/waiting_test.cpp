// Waiting for the field: what the opponent fetcher's result makes of the field, the rows shown
// on "Ready", and the server-error path when no usable fetch comes.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "race/field_race.h"
#include "race/race_touch_forwarder.h"
#include "race/replay_object_script.h"
#include "shell/preference_keys.h"

namespace vantrel::testing {
namespace {

// A missing row or child comes back as "<missing>", so a comparison fails with that text instead
// of the test crashing on a null object. Rows count from 1.
std::string RowText(GameScript& race, int row, const char* child) {
  GameObject* o =
      race._canvas->Find("Ready/PlayerInfoList/PlayerInfo" + std::to_string(row) + "/" + child);
  return o ? o->GetComponent<Text>()->text : "<missing>";
}

// The same lookup for pictures: it gives the sprite's asset name, so the tests compare names and
// not pixels.
std::string RowImage(GameScript& race, int row, const char* child) {
  GameObject* o =
      race._canvas->Find("Ready/PlayerInfoList/PlayerInfo" + std::to_string(row) + "/" + child);
  return o ? o->GetComponent<UIImage>()->sprite : "<missing>";
}

// The row object has to exist, since the lookup is used unchecked; a row that is not wanted is
// switched off, not removed.
bool RowShown(GameScript& race, int row) {
  return race._canvas->Find("Ready/PlayerInfoList/PlayerInfo" + std::to_string(row))->active_self();
}

// As the checks below show, an opponent's second value goes into the mean rating, the fourth picks
// the league picture and the fifth the skin.
TEST(Waiting, TheFieldShowsEachLoadedRunAndTheMeanHiddenRating) {
  FieldRace race(
      Mode::Multiplayer,
      {{100, 1400, "Ann", 120, 3}, {100, 1700, "Bob", 2600, 7}, {100, 1650, "Cy", 0, 10}},
      [](PreferenceStore& p) {
        p.SetString(PrefKeys::PLAYER_NAME, "Me");
        p.SetInt(PrefKeys::LEAGUE, 4);
      });
  G()._player_name = "Me";
  // The third download arrived damaged: it is neither shown nor counted.
  ASSERT_TRUE(Files::WriteAllBytes(Replays::OpponentPath(2), "damaged"));
  // The damaged file has to be in place before this call, which takes the race through the loading
  // of the field.
  race.run.UntilStarted();
  GameScript& r = race.race();
  EXPECT_EQ(r._opponents, 2);
  // The mean is 1550; counting the damaged run's 1650 as well would give 1583, so a wrong divisor
  // or sum shows here.
  EXPECT_EQ(r._opponents_elo, (1400 + 1700) / 2);
  EXPECT_EQ(G()._get_replays->_state, FetchState::Ready) << "the next race fetches anew";
  EXPECT_EQ(RowText(r, 1, "PlayerName"), "Me");
  EXPECT_EQ(RowImage(r, 1, "League"), "League4");
  // Shown names end in the opponent's index from 0, while row 1 is the player's, so opponent 0 is
  // in row 2.
  EXPECT_EQ(RowText(r, 2, "PlayerName"), "Ann0");
  EXPECT_EQ(RowImage(r, 2, "Skin"), "character3/idle/animation1");
  EXPECT_EQ(RowImage(r, 2, "League"), GameData::LeagueAsset(GameData::GetLeague(120)));
  EXPECT_EQ(RowText(r, 3, "PlayerName"), "Bob1");
  EXPECT_EQ(RowImage(r, 3, "League"), GameData::LeagueAsset(GameData::GetLeague(2600)));
  EXPECT_TRUE(RowShown(r, 3));
  // Row 4 is where the third opponent would stand; row 6 had no opponent to begin with.
  EXPECT_FALSE(RowShown(r, 4)) << "the damaged run";
  EXPECT_FALSE(RowShown(r, 6));
}

TEST(Waiting, ABossRaceShowsTheBossOnEveryGhostAndAboveThePlayersLeague) {
  // League 6's boss is Khafre: skin 6, hand 2, rope 2.
  FieldRace race(Mode::Multiplayer, {{100, 1500, "Ann", 120, 3}},
                 [](PreferenceStore& p) { p.SetInt(PrefKeys::LEAGUE, 6); });
  // Both flags are needed: a fetch whose boss flag differs from the race's is thrown away, as the
  // next test shows.
  G()._boss_level = true;
  G()._get_replays->_boss_level = true;
  race.run.UntilStarted();
  GameScript& r = race.race();
  EXPECT_EQ(RowText(r, 2, "PlayerName"), "Khafre");
  EXPECT_EQ(RowImage(r, 2, "Skin"), "character6/idle/animation1");
  // The boss is shown one league above the player's: 6 + 1 = 7.
  EXPECT_EQ(RowImage(r, 2, "League"), GameData::LeagueAsset(7));
  auto* ghost = dynamic_cast<ReplayObjectScript*>(r._replays->_replay_objects_scripts[0]);
  ASSERT_TRUE(ghost && ghost->_initialized);
  // The ghost itself is changed too, not just its row: Ann's name and her skin 3 give way to the
  // boss's.
  EXPECT_EQ(ghost->player_name(), "Khafre");
  EXPECT_EQ(ghost->_skin, 6);
  EXPECT_EQ(ghost->_rope, 2);
  EXPECT_EQ(ghost->_hand, 2);
}

// Each case differs from the race in one respect alone, so that one difference must be enough to
// reject the fetch.
TEST(Waiting, AFetchForAnotherRaceIsNotUsedAndNoUsableOneEndsInTheServerError) {
  struct Case {
    const char* what;
    Mode mode;
    int level;
    bool boss;
  };
  for (const Case& c : {Case{"another level", Mode::Multiplayer, 3, false},
                        Case{"a boss race", Mode::Multiplayer, LEVEL, true},
                        Case{"another mode", Mode::SharedRun, LEVEL, false}}) {
    SCOPED_TRACE(c.what);
    RaceRun run(LEVEL, WALK, Mode::Multiplayer);
    run.Boot();
    GameScript& race = run.race();
    race._wait_for_replays_seconds = 0.001;
    GetReplays& fetch = *G()._get_replays;
    // The fetch is made to look finished, with three opponents, so nothing but the mismatch can be
    // the reason for turning it down.
    fetch._state = FetchState::Done;
    fetch._mode = c.mode;
    fetch._level = c.level;
    fetch._boss_level = c.boss;
    fetch._opponents = 3;
    run.Frames(2);
    EXPECT_NE(fetch._state, FetchState::Done) << "set back and fetched anew";
    EXPECT_EQ(fetch._mode, Mode::Multiplayer) << "for this race";
    EXPECT_TRUE(race._canvas->Find("WaitingForPlayers/Exit")->active_self()) << "a way out";
    EXPECT_FALSE(race._canvas->Find("WaitingForPlayers/Text")->GetComponent<Text>()->text.empty());
    // The fetch's retries wait on the wall clock, however fast the frames go.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The deadline turns a fetch that never gives up into failed checks below instead of a test
    // that hangs.
    while (!run.automation->failed() && std::chrono::steady_clock::now() < deadline)
      run.Frames(1);
    EXPECT_TRUE(race._canvas->FindChild("ServerError")->active_self());
    EXPECT_FALSE(race._canvas->FindChild("WaitingForPlayers")->active_self());
    EXPECT_FALSE(race._canvas->FindChild("Ready")->active_self());
    EXPECT_EQ(race._opponents, 0);
    EXPECT_FALSE(race._race_started);
    EXPECT_TRUE(run.automation->failed()) << "a scripted run ends with the reason";
    // A touch on the notice goes back to the menu (the scripted run itself has ended).
    race._canvas->FindChild("ServerError")->GetComponent<RaceTouchForwarder>()->OnPointerDown();
    // The touch only records the wanted scene; no frames run after it, so the change of scene
    // itself is not checked.
    EXPECT_TRUE(G()._loading_scene);
    EXPECT_EQ(G()._scene_to_load, "MainMenuScene");
  }
}

}  // namespace
}  // namespace vantrel::testing
