/*
 * Turns a rope's number and level into its limits, prices, stats and asset names. The number picks
 * the class, the class picks the level cap and the token and coin tables, and the level slides a
 * stat between the rope's own low and high ends. Levels and tokens are read from the preference
 * store on demand, so a change shows at the next call. An upgrade goes through its refusals first,
 * then takes the coins, then raises the level and last takes the tokens; that order matters
 * because a level can be implied by tokens alone.
 */
#include "economy/ropes_data.h"

#include <algorithm>

#include "economy/gameplay_data.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

namespace {

// With t held to 0..1 a ratio outside that range lands on an end: the negative ratio of level 0
// gives a, not a value below it.
float Lerp(float a, float b, float t) {
  return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

bool InCatalogue(int rope_number) {
  return rope_number >= 0 && rope_number < RopesData::TOTAL_ROPES_COUNT;
}

// Entry `level` of the rope's class table; 0 at or above the class cap.
template <class Common, class Rare, class Legendary>
int ClassTable(int rope_number, const Common& common, const Rare& rare, const Legendary& legendary,
               int level) {
  // Each class table has as many entries as the class has levels, so the last index is cap - 1 and
  // a level at the cap falls to the fallback 0.
  switch (RopesData::GetRopeClass(rope_number)) {
    case RopesData::RopeClass::Common:
      return GameplayData::At(common, level, 0);
    case RopesData::RopeClass::Rare:
      return GameplayData::At(rare, level, 0);
    case RopesData::RopeClass::Legendary:
      return GameplayData::At(legendary, level, 0);
  }
  return 0;
}

}  // namespace

RopesData::RopeClass RopesData::GetRopeClass(int rope_number) {
  // Numbers 0 to 5 are Common, 6 to 8 Rare and 9 up Legendary. There is no range check: a negative
  // number counts as Common and one past 11 as Legendary.
  if (rope_number < ROPES_COMMON_COUNT) return RopeClass::Common;
  if (rope_number < ROPES_COMMON_COUNT + ROPES_RARE_COUNT) return RopeClass::Rare;
  return RopeClass::Legendary;
}

std::string RopesData::RopeName(int rope_number) {
  return std::string(GameplayData::At(RopeNames, rope_number, std::string_view("New Rope")));
}

std::string RopesData::RopeDescription(int rope_number) {
  return std::string(GameplayData::At(RopeDescriptions, rope_number, std::string_view()));
}

int RopesData::RopeTokens(const PreferenceStore& prefs, int rope_number) {
  return prefs.GetInt(PrefKeys::RopeTokens(rope_number), PrefDefaults::RopeTokens(rope_number));
}

void RopesData::SetRopeTokens(PreferenceStore& prefs, int rope_number, int tokens) {
  prefs.SetInt(PrefKeys::RopeTokens(rope_number), tokens);
}

int RopesData::RopeLevel(const PreferenceStore& prefs, int rope_number) {
  int level = prefs.GetInt(PrefKeys::RopeLevel(rope_number), 0);
  // The first tokens make a rope owned without a level being written. This is how rope 0, with its
  // one default token, starts at level 1.
  if (level == 0 && RopeTokens(prefs, rope_number) > 0) return 1;
  return level;
}

bool RopesData::HasRope(const PreferenceStore& prefs, int rope_number) {
  return RopeLevel(prefs, rope_number) > 0;
}

void RopesData::NewRopeLevel(PreferenceStore& prefs, int rope_number) {
  int level = RopeLevel(prefs, rope_number);
  // Counts up from RopeLevel, not from the raw key, so a rope whose level 1 is implied by its
  // tokens is stored as level 2.
  if (level < RopeMaxLevel(rope_number)) prefs.SetInt(PrefKeys::RopeLevel(rope_number), level + 1);
}

int RopesData::RopeMaxLevel(int rope_number) {
  switch (GetRopeClass(rope_number)) {
    case RopeClass::Common:
      return ROPES_COMMON_MAX_LEVEL;
    case RopeClass::Rare:
      return ROPES_RARE_MAX_LEVEL;
    case RopeClass::Legendary:
      return ROPES_LEGENDARY_MAX_LEVEL;
  }
  return ROPES_LEGENDARY_MAX_LEVEL;
}

int RopesData::RopeTokensNextLevel(int rope_number, int level) {
  return ClassTable(rope_number, TokensForCommonRopeLevel, TokensForRareRopeLevel,
                    TokensForLegendaryRopeLevel, level);
}

int RopesData::UpgradeLevelCost(int rope_number, int rope_level) {
  return ClassTable(rope_number, UpgradeCostCommon, UpgradeCostRare, UpgradeCostLegendary,
                    rope_level);
}

float RopesData::RopeLevelRatio(int rope_number, int rope_level) {
  int cap = RopeMaxLevel(rope_number);
  // A level above the cap gives 1 as well, so stats stop at the rope's high end. Below it, a
  // Legendary rope (cap 10) at level 4 gives 3 / 9, a third of the way.
  if (rope_level >= cap) return 1.0f;
  return static_cast<float>(rope_level - 1) / static_cast<float>(cap - 1);
}

float RopesData::StatValue(int rope_number, int rope_level, Stat stat) {
  auto s = static_cast<std::size_t>(stat);
  float min = AllRopesMinStats[s];
  float max = AllRopesMaxStats[s];
  // Must come before the casts and lookups below, since a negative number would turn into a huge
  // index.
  if (!InCatalogue(rope_number)) return min;
  auto n = static_cast<std::size_t>(rope_number);
  // Rope 9's Swing runs from 0.3 to 0.5 of the overall 5 to 9, so low is 6.2 and high is 7.0; at
  // level 4 the result is about 6.47.
  float low = Lerp(min, max, RopeMinStatsR[n][s]);
  float high = Lerp(min, max, RopeMaxStatsR[n][s]);
  return Lerp(low, high, RopeLevelRatio(rope_number, rope_level));
}

float RopesData::MenuRatio(int rope_number, int rope_level, Stat stat) {
  auto s = static_cast<std::size_t>(stat);
  float min = AllRopesMinStats[s];
  return (StatValue(rope_number, rope_level, stat) - min) / (AllRopesMaxStats[s] - min);
}

int RopesData::MenuValue(int rope_number, int rope_level, Stat stat) {
  // The cast drops the fraction. Rope 9's Swing at level 10 is 7.0, a ratio of 0.5, which shows as
  // 60 + 90 * 0.5 = 105.
  return static_cast<int>(Lerp(60.0f, 150.0f, MenuRatio(rope_number, rope_level, stat)));
}

RopesData::UpgradeResult RopesData::UpgradeCurrentRope(PreferenceStore& prefs, int rope_number) {
  int level = RopeLevel(prefs, rope_number);
  // For a rope not owned (level 0) and for one at its cap both tables give 0, so the upgrade
  // would be free; the dialog never offers those, and they are refused here as well.
  if (level <= 0) return UpgradeResult::NotOwned;
  if (level >= RopeMaxLevel(rope_number)) return UpgradeResult::MaxLevel;
  int tokens = RopeTokens(prefs, rope_number);
  int need = RopeTokensNextLevel(rope_number, level);
  if (tokens < need) return UpgradeResult::NotEnoughTokens;
  // Stands last among the checks because it takes the coins: a refusal above leaves the wallet
  // untouched.
  if (!GameData::BuyWithCoins(prefs, UpgradeLevelCost(rope_number, level))) {
    return UpgradeResult::NotEnoughCoins;
  }
  // The level goes up before the tokens come off. With no stored level and exactly 5 tokens, a
  // Common rope is at level 1 and is stored as 2; if the tokens were zeroed first, RopeLevel would
  // read 0 and the rope would be stored as 1.
  NewRopeLevel(prefs, rope_number);
  SetRopeTokens(prefs, rope_number, tokens - need);
  return UpgradeResult::Upgraded;
}

std::string RopesData::RopeDisplayAsset(int rope_number) {
  std::string n = std::to_string(rope_number);
  return "Rope" + n + "/rope" + n + "display";
}

std::string RopesData::RopeTextureAsset(int rope_number) {
  std::string n = std::to_string(rope_number);
  return "Rope" + n + "/rope" + n;
}

std::string RopesData::RopeEndAsset(int rope_number) {
  std::string n = std::to_string(rope_number);
  return "Rope" + n + "/rope_end" + n;
}

}  // namespace vantrel
