// The race-side tables: bonus coins, team-battle scores and stars, bonus run lengths, endless maps.
#include <gtest/gtest.h>

#include <algorithm>

#include "economy/gameplay_data.h"

namespace vantrel::testing {
namespace {

TEST(GameplayTables, BonusCoinsByPlace) {
  struct Case {
    int place;
    int opponents;
    int multiplier;
    int coins;
  };
  for (const Case& c : {Case{1, 5, 1, 50}, Case{3, 5, 1, 40}, Case{6, 5, 1, 25},
                        Case{3, 5, 10, 400}, Case{1, 0, 1, 25}, Case{1, 0, 20, 500},
                        Case{1, 2, 1, 50}, Case{2, 3, 1, 41}, Case{4, 6, 5, 185}}) {
    EXPECT_EQ(GameplayData::BonusCoins(c.place, c.opponents, c.multiplier), c.coins)
        << c.place << " of " << c.opponents << " x" << c.multiplier;
  }
}

TEST(GameplayTables, TeamBattleScoreAndStars) {
  // 1000 points for a run of 90 s or more, and 50 more for every second under 90.
  struct Score {
    float seconds;
    int score;
  };
  for (const Score& s : {Score{0.0f, 5500}, Score{90.0f, 1000}, Score{90.5f, 1000},
                         Score{45.0f, 3250}, Score{30.25f, 3987}, Score{1000.0f, 1000}}) {
    EXPECT_EQ(GameplayData::TimeToScore(7, s.seconds), s.score) << s.seconds;
  }
  // The best rank earns 100 stars and the next two 80 and 70; no rank earns more than the one
  // before it, and every rank earns at least one, far down the board too.
  EXPECT_EQ(GameplayData::TeamBattlePositionToStars(0), 100);
  EXPECT_EQ(GameplayData::TeamBattlePositionToStars(1), 80);
  EXPECT_EQ(GameplayData::TeamBattlePositionToStars(2), 70);
  for (int position = 1; position < 40; ++position) {
    EXPECT_LE(GameplayData::TeamBattlePositionToStars(position),
              GameplayData::TeamBattlePositionToStars(position - 1))
        << position;
    EXPECT_GE(GameplayData::TeamBattlePositionToStars(position), 1) << position;
  }
  for (int position : {15, 16, 500, -1})
    EXPECT_EQ(GameplayData::TeamBattlePositionToStars(position), 1) << position;
}

TEST(GameplayTables, BonusRunsAndEndlessMaps) {
  // Bonus runs last 40 s, except the longer routes of levels 4 (50 s), 5 and 16 (60 s).
  struct Run {
    int level;
    int seconds;
  };
  for (const Run& r : {Run{1, 40}, Run{3, 40}, Run{4, 50}, Run{5, 60}, Run{6, 40}, Run{15, 40},
                       Run{16, 60}, Run{17, 40}}) {
    EXPECT_EQ(GameplayData::BonusRunSeconds(r.level), r.seconds) << r.level;
  }
  // Each endless map past the first, which is always owned, asks more prestige and costs more
  // than the one before; each has a name of its own.
  const auto& names = GameplayData::EndlessLevelName;
  EXPECT_EQ(names[1], "Earth");
  EXPECT_EQ(GameplayData::EndlessLevelPrice[1], 0);
  for (std::size_t map = 2; map < names.size(); ++map) {
    EXPECT_GT(GameplayData::EndlessLevelPrestigeRequired[map],
              GameplayData::EndlessLevelPrestigeRequired[map - 1])
        << map;
    EXPECT_GT(GameplayData::EndlessLevelPrice[map], GameplayData::EndlessLevelPrice[map - 1])
        << map;
    EXPECT_FALSE(names[map].empty());
    EXPECT_EQ(std::count(names.begin(), names.end(), names[map]), 1) << names[map];
  }
  // Challenges race on shipped levels, each once, other than the first (it has no opponents)
  // and level 6, which no league opens.
  const auto& challenge = GameplayData::ChallengeLevels;
  for (int level : challenge) {
    EXPECT_GE(level, 2);
    EXPECT_LE(level, GameplayData::LEVELS_COUNT);
    EXPECT_NE(level, 6);
    EXPECT_EQ(std::count(challenge.begin(), challenge.end(), level), 1) << level;
  }
}

}  // namespace
}  // namespace vantrel::testing
