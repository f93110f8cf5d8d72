// The level catalogue: opening levels, the rotation of rated races, bosses and asset names.
#include <gtest/gtest.h>

#include <set>

#include "economy/gameplay_data.h"
#include "platform/random.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"
#include "store_fixture.h"
#include "support/headless_game.h"
#include "support/log_capture.h"

namespace vantrel::testing {
namespace {

// Checks how the next race is picked from what the store holds. ChooseNextLevel first opens the
// levels the stored league allows, then settles on the tutorial, a boss race, a newly opened level
// or the next open level on a walk round 101 places. RatedRaceStarted must follow a choice for the
// walk to move on, since it stores the last level and at times a new step length. The fixture
// keeps one choice across calls, so a test can see which fields a call leaves alone.
class Levels : public StoreTest {
 protected:
  // A player who has just finished the tutorial, as the race leaves the store.
  void FinishTutorial() {
    prefs.SetInt(PrefKeys::FINISHED_TUTORIAL, 1);
    prefs.SetInt(PrefKeys::LevelOpen(2), 1);
  }
  // Returns a copy, so a result kept by a test does not change when a later call rewrites the
  // member.
  GameData::LevelChoice Choose() {
    GameData::ChooseNextLevel(prefs, choice);
    return choice;
  }
  // Lists the open levels in rising order. The range runs past the last real level and below the
  // first, so a flag set for a level that does not exist would show up too.
  std::vector<int> OpenLevels() {
    std::vector<int> open;
    for (int level = 0; level <= 20; ++level) {
      if (prefs.GetInt(PrefKeys::LevelOpen(level), 0) == 1) open.push_back(level);
    }
    return open;
  }
  GameData::LevelChoice choice;
};

TEST_F(Levels, TheTutorialComesFirst) {
  // Set beforehand to show that the tutorial choice does not depend on an unlock flag left from an
  // earlier choice.
  choice.new_level_unlocked = true;
  LogCapture log;
  GameData::LevelChoice c = Choose();
  EXPECT_EQ(c.level, 1);
  EXPECT_FALSE(c.boss_level);
  EXPECT_TRUE(log.Contains("NextLevel = tutorial"));
  EXPECT_TRUE(OpenLevels().empty()) << "nothing opens before the tutorial is done";
}

TEST_F(Levels, FirstChoiceAfterTheTutorialReachesLevelTwoOnTheEighteenthStep) {
  FinishTutorial();
  EXPECT_FALSE(prefs.HasKey(PrefKeys::LEVEL_JUMP));
  LogCapture log;
  GameData::LevelChoice c = Choose();
  EXPECT_EQ(prefs.GetInt(PrefKeys::LevelOpen(1), 0), 1);
  EXPECT_EQ(prefs.GetInt(PrefKeys::LAST_LEVEL, 0), 96);
  EXPECT_EQ(c.level, 2);
  EXPECT_FALSE(c.boss_level);
  // Level 1 was opened by this very call, but it is not announced as a new level.
  EXPECT_FALSE(c.new_level_unlocked);
  EXPECT_TRUE(log.Contains("NextLevel=2, LevelJump=6"));
}

TEST(LevelRotation, TheFirstWalkStopsAtTheFirstOpenLevelOnItsWay) {
  // From 96 in steps of 6 round 101 places the walk passes 1 (the tutorial, never raced), 7,
  // 13, 19, ... and reaches 2 on its eighteenth step; 3 would come only on the thirty-fifth.
  struct Case {
    int also_open;
    int chosen;
  };
  for (const Case& c : {Case{7, 7}, Case{13, 13}, Case{3, 2}, Case{8, 2}}) {
    // Each case needs a store of its own, because a choice writes the walk's position and opened
    // levels stay open.
    TempDir dir;
    PreferenceStore prefs(dir.path());
    prefs.SetInt(PrefKeys::FINISHED_TUTORIAL, 1);
    prefs.SetInt(PrefKeys::LevelOpen(2), 1);
    prefs.SetInt(PrefKeys::LevelOpen(c.also_open), 1);
    GameData::LevelChoice choice;
    GameData::ChooseNextLevel(prefs, choice);
    EXPECT_EQ(choice.level, c.chosen) << "with level " << c.also_open << " open";
  }
}

// In league 1 the walk has no other level to stop at, whatever step length the races draw. 101 is
// prime, so steps of 1 to 9 all come round to 2 again.
TEST_F(Levels, LeagueOneOnlyEverRacesLevelTwo) {
  FinishTutorial();
  Random::Seed(11);
  for (int race = 0; race < 30; ++race) {
    GameData::LevelChoice c = Choose();
    ASSERT_EQ(c.level, 2);
    GameData::RatedRaceStarted(prefs, c.level, c.boss_level);
  }
  EXPECT_EQ(OpenLevels(), (std::vector<int>{1, 2}));
}

// Levels 3, 4, 5, 16 and 17 open together, and the lowest of them is raced next instead of the
// walk's next stop.
TEST_F(Levels, ReachingLeagueTwoOpensFiveLevelsAndTheFirstIsNext) {
  FinishTutorial();
  Choose();
  prefs.SetInt(PrefKeys::RATING, 120);
  prefs.SetInt(PrefKeys::LEAGUE, 2);
  GameData::LevelChoice c = Choose();
  EXPECT_EQ(OpenLevels(), (std::vector<int>{1, 2, 3, 4, 5, 16, 17}));
  EXPECT_EQ(c.level, 3);
  EXPECT_TRUE(c.new_level_unlocked);
  // The next choice finds nothing new.
  EXPECT_FALSE(Choose().new_level_unlocked);
}

// CheckOpenLevels opens all levels the league allows and returns the lowest it has just opened, or
// -1 if there was none. Going from league 6 straight to 11 opens 11 to 15 in one call and returns
// 11.
TEST_F(Levels, CheckOpenLevelsReportsTheLowestNewlyOpenedLevel) {
  struct Step {
    int league;
    int result;
  };
  // Levels 8 to 15 open one league at a time from league 4; 6 never opens.
  for (const Step& s : {Step{1, 1}, Step{1, -1}, Step{2, 2}, Step{3, 7}, Step{3, -1}, Step{4, 8},
                        Step{6, 9}, Step{11, 11}, Step{19, -1}}) {
    prefs.SetInt(PrefKeys::LEAGUE, s.league);
    EXPECT_EQ(GameData::CheckOpenLevels(prefs), s.result) << "league " << s.league;
  }
  std::vector<int> all = OpenLevels();
  EXPECT_EQ(all, (std::vector<int>{1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}));
}

// League 3 ends at 500 trophies, so its boss appears from 450 on; league 6 ends at 1500, so from
// 1450. Leagues 4, 12 and 19 have no boss and fall back to an ordinary choice. The boss also goes
// before a new level: reaching league 6 opens level 8, yet the boss level 5 is chosen.
TEST_F(Levels, TheBossRaceComesFiftyTrophiesBeforePromotion) {
  FinishTutorial();
  struct Case {
    int league;
    int rating;
    int level;  // 0: not the boss
  };
  for (const Case& c :
       {Case{3, 460, 2}, Case{3, 450, 2}, Case{3, 449, 0}, Case{6, 1450, 5}, Case{6, 1449, 0},
        Case{9, 2999, 8}, Case{4, 790, 0}, Case{12, 4790, 0}, Case{19, 20000, 0}}) {
    prefs.SetInt(PrefKeys::LEAGUE, c.league);
    prefs.SetInt(PrefKeys::RATING, c.rating);
    GameData::LevelChoice got = Choose();
    if (c.level != 0) {
      EXPECT_EQ(got.level, c.level) << c.league << " " << c.rating;
      EXPECT_TRUE(got.boss_level) << c.league << " " << c.rating;
    } else {
      EXPECT_FALSE(got.boss_level) << c.league << " " << c.rating;
      EXPECT_EQ(prefs.GetInt(PrefKeys::LevelOpen(got.level), 0), 1);
    }
  }
}

// Because 101 is prime, no step length from 1 to 9 can lock the walk into a shorter circle that
// misses some levels. The walk therefore reaches each open level in time, and 400 races are enough
// here to see all fifteen.
TEST_F(Levels, TheRotationVisitsEveryOpenLevelAndNeverTheTutorialOrLevelSix) {
  FinishTutorial();
  prefs.SetInt(PrefKeys::LEAGUE, 19);
  prefs.SetInt(PrefKeys::LevelOpen(6), 1);  // opened by an older version
  // Closes level 6 again before the first choice; the walk stops at whatever is marked open, so a
  // leftover flag would bring the level back.
  GameData::RemoveOldLevels(prefs);
  Random::Seed(5);
  std::set<int> seen;
  for (int race = 0; race < 400; ++race) {
    GameData::LevelChoice c = Choose();
    ASSERT_FALSE(c.boss_level);
    seen.insert(c.level);
    GameData::RatedRaceStarted(prefs, c.level, c.boss_level);
    int jump = prefs.GetInt(PrefKeys::LEVEL_JUMP, PrefDefaults::LEVEL_JUMP);
    ASSERT_GE(jump, 1);
    ASSERT_LE(jump, 9);
  }
  EXPECT_EQ(seen, (std::set<int>{2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}));
}

TEST_F(Levels, WithNoOpenLevelTheChoiceKeepsItsLevel) {
  FinishTutorial();
  // The missing league counts as 1 and level 2 opens by league only from 2 on, so the choice does
  // not open it again. Level 1 is open but never raced, which leaves the walk nothing to stop at.
  prefs.SetInt(PrefKeys::LevelOpen(2), 0);
  prefs.SetInt(PrefKeys::LevelOpen(1), 1);
  choice.level = 9;
  EXPECT_EQ(Choose().level, 9);
  prefs.SetInt(PrefKeys::LevelOpen(2), 1);
  prefs.SetInt(PrefKeys::LEVEL_JUMP, 0);  // a damaged store cannot hang the search
  EXPECT_EQ(Choose().level, 9);
}

// An ordinary race stores its level as the walk's position, and a race on level 2 also sets the
// step length: 6 while none is stored, then a random 1 to 9. A boss race touches neither and only
// raises a count.
TEST_F(Levels, RatedRaceStartMovesTheRotationOrTheBossCount) {
  GameData::RatedRaceStarted(prefs, 7, false);
  EXPECT_EQ(prefs.GetInt(PrefKeys::LAST_LEVEL, 0), 7);
  EXPECT_FALSE(prefs.HasKey(PrefKeys::LEVEL_JUMP));
  GameData::RatedRaceStarted(prefs, 2, false);
  EXPECT_EQ(prefs.GetInt(PrefKeys::LEVEL_JUMP, 0), 6) << "the first race on level 2";
  Random::Seed(3);
  std::set<int> jumps;
  for (int i = 0; i < 200; ++i) {
    GameData::RatedRaceStarted(prefs, 2, false);
    jumps.insert(prefs.GetInt(PrefKeys::LEVEL_JUMP, 0));
  }
  EXPECT_EQ(jumps, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

  prefs.SetInt(PrefKeys::LEAGUE, 6);
  prefs.SetInt(PrefKeys::LAST_LEVEL, 4);
  for (int i = 0; i < 12; ++i)
    GameData::RatedRaceStarted(prefs, 5, true);
  // The count is kept under the league, 6, not under the level raced, 5. Twelve races leave it at
  // 10, where it stops.
  EXPECT_EQ(prefs.GetInt(PrefKeys::PlayedBoss(6), 0), 10);
  EXPECT_EQ(prefs.GetInt(PrefKeys::LAST_LEVEL, 0), 4) << "a boss race leaves the rotation alone";
}

TEST(LevelTables, BossesAndRequirements) {
  struct Boss {
    int league;
    int level;
    const char* name;
    int skin, hand, rope;
  };
  // A league inside the table without a boss has an empty name, while an index outside it reads
  // "NoName". Level 0 means no boss in both cases.
  for (const Boss& b :
       {Boss{3, 2, "Chief", 9, 5, 1}, Boss{6, 5, "Khafre", 6, 2, 2},
        Boss{9, 8, "Tough Guy", 4, 3, 3}, Boss{4, 0, "", 0, 0, 0}, Boss{0, 0, "", 0, 0, 0},
        Boss{10, 0, "NoName", 0, 0, 0}, Boss{-1, 0, "NoName", 0, 0, 0}}) {
    EXPECT_EQ(GameData::BossLevel(b.league), b.level) << b.league;
    EXPECT_EQ(GameData::BossName(b.league), b.name) << b.league;
    EXPECT_EQ(GameData::BossSkin(b.league), b.skin) << b.league;
    EXPECT_EQ(GameData::BossHand(b.league), b.hand) << b.league;
    EXPECT_EQ(GameData::BossRope(b.league), b.rope) << b.league;
  }
  EXPECT_EQ(GameData::LevelLeagueRequired(1), 0);
  EXPECT_EQ(GameData::LevelLeagueRequired(6), 999);
  EXPECT_EQ(GameData::LevelLeagueRequired(15), 11);
  EXPECT_EQ(GameData::LevelLeagueRequired(17), 2);
  // A level outside the table reads 0, the same as level 1, so a caller cannot tell from this
  // value alone that a level does not exist.
  EXPECT_EQ(GameData::LevelLeagueRequired(18), 0);
  EXPECT_EQ(GameData::LevelLeagueRequired(-2), 0);
  EXPECT_EQ(GameplayData::LevelName[5], "Khafre's Pyramid");
  EXPECT_EQ(GameplayData::LevelName[17], "Rope 'n' Roll");
  EXPECT_EQ(GameplayData::LevelName[19], "Level19");
}

TEST(LevelTables, AssetNames) {
  struct Case {
    int level;
    const char* texture;
    const char* preview;
  };
  // Several levels share a background, for example 1, 9, 12 and 14, so the texture cannot be
  // worked out from the level number.
  for (const Case& c : {
           Case{1, "Backgrounds/level6_bg", "level1preview"},
           Case{2, "Backgrounds/level2_bg", "level2preview"},
           Case{7, "Backgrounds/level7_bg", "level7preview"},
           Case{8, "Backgrounds/endlesssky", "level_earth_preview"},
           Case{9, "Backgrounds/level6_bg", "level9preview"},
           Case{10, "Backgrounds/space01", "level_space_preview"},
           Case{11, "Backgrounds/space02", "level_moon_preview"},
           Case{12, "Backgrounds/level4_bg", "level12preview"},
           Case{13, "Backgrounds/endlesssky", "level13preview"},
           Case{14, "Backgrounds/level7_bg", "level14preview"},
           Case{15, "Backgrounds/endlesssky", "level15preview"},
           Case{16, "Backgrounds/level6_bg", "level16preview"},
           Case{17, "Backgrounds/endlesssky", "level17preview"},
           Case{18, "Backgrounds/level18_bg", "level2preview"},
           Case{0, "Backgrounds/level0_bg", "level0preview"},
       }) {
    EXPECT_EQ(GameData::LevelTextureAssetString(c.level), c.texture) << c.level;
    EXPECT_EQ(GameData::LevelPreviewAssetString(c.level), c.preview) << c.level;
  }
}

TEST(LevelsInGame, ChoosingSetsTheHandOverFieldsAndStartUpClosesLevelSix) {
  TempDir dir;
  {
    // The inner scope ends this store's life before the game opens the same directory.
    PreferenceStore old(dir.path());
    old.SetInt(PrefKeys::LevelOpen(6), 1);
    old.SetInt(PrefKeys::FINISHED_TUTORIAL, 1);
    old.SetInt(PrefKeys::LevelOpen(2), 1);
  }
  HeadlessGame game(dir.path());
  game.Frames(2);
  GameData& g = game.game_data();
  // The default of -1 tells a flag written as 0 from one that was removed.
  EXPECT_EQ(game.app().prefs().GetInt(PrefKeys::LevelOpen(6), -1), 0);
  // Both flags start true and the choice must clear them, or a race would inherit the boss and
  // unlock state of the one before.
  g._new_level_unlocked = true;
  g._boss_level = true;
  g.ChooseNextLevel();
  EXPECT_EQ(g._level, 2);
  EXPECT_FALSE(g._boss_level);
  EXPECT_FALSE(g._new_level_unlocked);
}

}  // namespace
}  // namespace vantrel::testing
