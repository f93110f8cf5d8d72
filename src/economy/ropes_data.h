#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/preference_store.h"

namespace vantrel {

// The rope catalogue and its rules over the preference store. Stateless: the selected rope and
// every rope's level and tokens live in the store. Stats are single precision throughout, so the
// race and the menus see the same numbers on every machine.
class RopesData {
 public:
  static constexpr int ROPES_COMMON_COUNT = 6;
  static constexpr int ROPES_RARE_COUNT = 3;
  static constexpr int ROPES_LEGENDARY_COUNT = 3;
  static constexpr int TOTAL_ROPES_COUNT = 12;
  static constexpr int ROPES_COMMON_MAX_LEVEL = 30;
  static constexpr int ROPES_RARE_MAX_LEVEL = 20;
  static constexpr int ROPES_LEGENDARY_MAX_LEVEL = 10;

  enum class RopeClass { Common = 0, Rare = 1, Legendary = 2 };
  // Stat indices, in the order of the stat tables.
  enum Stat { Swing = 0, PushPull = 1, Length = 2, WallKick = 3, ThrowSpeed = 4 };
  static constexpr int STATS_COUNT = 5;
  using Stats = std::array<float, STATS_COUNT>;

  static constexpr std::array<std::string_view, TOTAL_ROPES_COUNT> RopeNames{
      "Fisherman’s Rope", "TautLine Rope", "Blood Rope",  "Jailer's Rope",
      "Average Rope",     "Noob Rope",     "Bolt Rope",   "Zorvath Rope",
      "Kelmori Rope",     "Magma Rope",    "Dragon Rope", "Zeus's Rope"};
  static constexpr std::array<std::string_view, TOTAL_ROPES_COUNT> RopeDescriptions{
      "A long rope! People say it can reach the moon!",
      "Very fast and efficient rope!",
      "Good for climbing up and down fast!",
      "Gets a speed boost when hitting the wall",
      "World's okayest rope",
      "A very bad rope, it's just... the worst...",
      "The fastest rope going from side the side!",
      "The best rope if you need to get high fast!",
      "A rope with the strongest kick!",
      "This rope was found in the deeps of mount Vesuvius",
      "Dragons use it to get to places",
      "Zeus was known to be a fan of this rope"};
  // The lowest league whose chests can hold the rope's tokens.
  static constexpr std::array<int, TOTAL_ROPES_COUNT> RopeMinLeague{0, 3, 4,  5,  7,  9,
                                                                    6, 8, 11, 10, 12, 13};

  // The overall range of each stat, in race units.
  static constexpr Stats AllRopesMinStats{5.0f, 4.0f, 16.0f, 0.95f, 48.0f};
  static constexpr Stats AllRopesMaxStats{9.0f, 8.0f, 27.0f, 1.2f, 78.0f};
  // Per rope, the stats as fractions of the overall range at level 1 and at the max level.
  static constexpr std::array<Stats, TOTAL_ROPES_COUNT> RopeMinStatsR{{
      {0.0f, 0.0f, 0.7f, 0.0f, 0.9f},
      {0.5f, 0.0f, 0.3f, 0.0f, 0.9f},
      {0.0f, 0.25f, 0.3f, 0.0f, 0.9f},
      {0.0f, 0.0f, 0.3f, 0.25f, 0.9f},
      {0.1f, 0.1f, 0.3f, 0.1f, 0.9f},
      {0.0f, 0.0f, 0.25f, 0.0f, 0.0f},
      {0.6f, 0.2f, 0.25f, 0.2f, 0.5f},
      {0.2f, 0.6f, 0.25f, 0.2f, 0.5f},
      {0.2f, 0.2f, 0.25f, 0.6f, 0.5f},
      {0.3f, 0.5f, 0.0f, 0.5f, 0.2f},
      {0.5f, 0.3f, 0.0f, 0.5f, 0.2f},
      {0.5f, 0.5f, 0.0f, 0.3f, 0.2f},
  }};
  static constexpr std::array<Stats, TOTAL_ROPES_COUNT> RopeMaxStatsR{{
      {0.5f, 0.5f, 1.0f, 0.5f, 1.0f},
      {0.9f, 0.5f, 0.75f, 0.5f, 1.0f},
      {0.5f, 0.9f, 0.75f, 0.5f, 1.0f},
      {0.5f, 0.5f, 0.75f, 0.9f, 1.0f},
      {0.63f, 0.63f, 0.75f, 0.63f, 1.0f},
      {0.3f, 0.3f, 0.25f, 0.3f, 0.3f},
      {1.0f, 0.5f, 0.5f, 0.5f, 0.8f},
      {0.5f, 1.0f, 0.5f, 0.5f, 0.8f},
      {0.5f, 0.5f, 0.5f, 1.0f, 0.8f},
      {0.5f, 0.9f, 0.1f, 0.9f, 0.5f},
      {0.9f, 0.5f, 0.1f, 0.9f, 0.5f},
      {0.9f, 0.9f, 0.1f, 0.5f, 0.5f},
  }};

  // Tokens to go from level L to L + 1, index L.
  static constexpr std::array<int, ROPES_COMMON_MAX_LEVEL> TokensForCommonRopeLevel{
      0,   5,   8,   10,  15,  20,  25,  30,  40,  50,  65,  80,  100, 120, 140,
      170, 200, 230, 260, 300, 350, 400, 450, 500, 570, 650, 720, 800, 900, 1000};
  static constexpr std::array<int, ROPES_RARE_MAX_LEVEL> TokensForRareRopeLevel{
      0, 2, 3, 4, 5, 6, 7, 9, 11, 15, 20, 25, 30, 40, 50, 75, 100, 125, 150, 200};
  static constexpr std::array<int, ROPES_LEGENDARY_MAX_LEVEL> TokensForLegendaryRopeLevel{
      0, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // Coins to go from level L to L + 1, index L.
  static constexpr std::array<int, ROPES_COMMON_MAX_LEVEL> UpgradeCostCommon{
      0,        100,      200,      300,      600,      1000,     2000,    4000,
      7000,     13000,    24000,    44000,    80000,    150000,   300000,  500000,
      700000,   1000000,  1500000,  2300000,  3300000,  5000000,  7000000, 10000000,
      15000000, 20000000, 30000000, 50000000, 70000000, 100000000};
  static constexpr std::array<int, ROPES_RARE_MAX_LEVEL> UpgradeCostRare{
      0,        100000,   150000,   200000,   300000,   500000,   700000,
      1000000,  1500000,  2000000,  3000000,  5000000,  7000000,  10000000,
      15000000, 20000000, 30000000, 50000000, 70000000, 100000000};
  static constexpr std::array<int, ROPES_LEGENDARY_MAX_LEVEL> UpgradeCostLegendary{
      0, 2000000, 3000000, 5000000, 8000000, 15000000, 25000000, 40000000, 60000000, 100000000};

  static RopeClass GetRopeClass(int rope_number);
  // "New Rope" for a number outside the catalogue; descriptions are empty there.
  static std::string RopeName(int rope_number);
  static std::string RopeDescription(int rope_number);

  // "Rope"n"Tokens": rope 0 holds one token by default, the others none.
  static int RopeTokens(const PreferenceStore& prefs, int rope_number);
  static void SetRopeTokens(PreferenceStore& prefs, int rope_number, int tokens);
  // The stored level; a rope with tokens but no level yet is at level 1.
  static int RopeLevel(const PreferenceStore& prefs, int rope_number);
  static bool HasRope(const PreferenceStore& prefs, int rope_number);
  // One level up, unless the rope is at its max level.
  static void NewRopeLevel(PreferenceStore& prefs, int rope_number);
  static int RopeMaxLevel(int rope_number);
  // Tokens and coins to leave `level`; 0 at or above the class cap.
  static int RopeTokensNextLevel(int rope_number, int level);
  static int UpgradeLevelCost(int rope_number, int rope_level);
  // (level - 1) / (cap - 1) below the cap, else 1; level 0 gives a negative ratio that the stat
  // formulas clamp to 0.
  static float RopeLevelRatio(int rope_number, int rope_level);

  // A stat in race units. A rope number outside the catalogue has the overall minimum.
  static float StatValue(int rope_number, int rope_level, Stat stat);
  // The stat as a fraction of its overall range, and as the menu's number from 60 to 150.
  static float MenuRatio(int rope_number, int rope_level, Stat stat);
  static int MenuValue(int rope_number, int rope_level, Stat stat);

  static float SwingValue(int n, int level) { return StatValue(n, level, Swing); }
  static float PushPullValue(int n, int level) { return StatValue(n, level, PushPull); }
  static float LengthValue(int n, int level) { return StatValue(n, level, Length); }
  static float WallKickValue(int n, int level) { return StatValue(n, level, WallKick); }
  static float ThrowSpeedValue(int n, int level) { return StatValue(n, level, ThrowSpeed); }
  static float MenuSwingRatio(int n, int level) { return MenuRatio(n, level, Swing); }
  static float MenuPushPullRatio(int n, int level) { return MenuRatio(n, level, PushPull); }
  static float MenuLengthRatio(int n, int level) { return MenuRatio(n, level, Length); }
  static float MenuWallKickRatio(int n, int level) { return MenuRatio(n, level, WallKick); }
  static float MenuThrowSpeedRatio(int n, int level) { return MenuRatio(n, level, ThrowSpeed); }
  static int MenuSwingValue(int n, int level) { return MenuValue(n, level, Swing); }
  static int MenuPushPullValue(int n, int level) { return MenuValue(n, level, PushPull); }
  static int MenuLengthValue(int n, int level) { return MenuValue(n, level, Length); }
  static int MenuWallKickValue(int n, int level) { return MenuValue(n, level, WallKick); }
  static int MenuThrowSpeedValue(int n, int level) { return MenuValue(n, level, ThrowSpeed); }

  enum class UpgradeResult {
    Upgraded,         // one level up; tokens and coins taken
    NotEnoughTokens,  // nothing changed
    NotEnoughCoins,   // nothing changed; the wallet should point at getting more coins
    MaxLevel,         // nothing changed
    NotOwned          // nothing changed
  };
  // The upgrade button's rule: spends the tokens and coins of the next level. The caller plays the
  // sounds and refreshes the wallet display.
  static UpgradeResult UpgradeCurrentRope(PreferenceStore& prefs, int rope_number);

  // Resource names: the menu picture, the race's rope texture and rope-end sprite.
  static std::string RopeDisplayAsset(int rope_number);
  static std::string RopeTextureAsset(int rope_number);
  static std::string RopeEndAsset(int rope_number);
};

}  // namespace vantrel
