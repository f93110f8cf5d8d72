// The race-side tables: bonus coins, team-battle scores and stars, bonus run lengths, endless maps.
#include <gtest/gtest.h>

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
  struct Score {
    float seconds;
    int score;
  };
  for (const Score& s : {Score{0.0f, 5500}, Score{90.0f, 1000}, Score{90.5f, 1000},
                         Score{45.0f, 3250}, Score{30.25f, 3987}, Score{1000.0f, 1000}}) {
    EXPECT_EQ(GameplayData::TimeToScore(7, s.seconds), s.score) << s.seconds;
  }
  const int stars[] = {100, 80, 70, 61, 52, 44, 32, 25, 19, 14, 10, 7, 4, 2, 1, 1, 1};
  for (int position = 0; position < 17; ++position) {
    EXPECT_EQ(GameplayData::TeamBattlePositionToStars(position), stars[position]) << position;
  }
  EXPECT_EQ(GameplayData::TeamBattlePositionToStars(500), 1);
}

TEST(GameplayTables, BonusRunsAndEndlessMaps) {
  for (int level = 1; level <= 17; ++level) {
    int expected = level == 4 ? 50 : (level == 5 || level == 16) ? 60 : 40;
    EXPECT_EQ(GameplayData::BonusRunSeconds(level), expected) << level;
  }
  EXPECT_EQ(GameplayData::EndlessLevelName[4], "Kepler-10b");
  EXPECT_EQ(GameplayData::EndlessLevelPrestigeRequired[3], 7);
  EXPECT_EQ(GameplayData::EndlessLevelPrice[4], 30000000);
  EXPECT_EQ(GameplayData::ChallengeLevels.front(), 2);
  EXPECT_EQ(GameplayData::ChallengeLevels[4], 16);
  EXPECT_EQ(GameplayData::MISSION_RACES, 3);
  EXPECT_EQ(GameplayData::INVITE_REWARD, 500);
}

}  // namespace
}  // namespace vantrel::testing
