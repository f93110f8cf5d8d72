/*
 * Goes through the stored economy values, rewrites those outside their allowed range and counts
 * the rewrites. Plain numbers and the per-rope levels and tokens go through ClampKey, which logs
 * and stores the nearest allowed value. The selected rope, skin and hand are then tested for
 * ownership and replaced by a starting choice when the test fails.
 */
#include "economy/economy_prefs.h"

#include <algorithm>
#include <string>

#include "economy/ropes_data.h"
#include "economy/skin_data.h"
#include "platform/log.h"
#include "platform/preference_store.h"
#include "shell/preference_keys.h"

namespace vantrel {

namespace {

// Brings a stored integer into [low, high]; a key that is not there stays away.
int ClampKey(PreferenceStore& prefs, const std::string& key, int low, int high) {
  if (!prefs.HasKey(key)) return 0;
  // A stored -5 with a low of 0 is written back as 0 and counts as one change.
  int value = prefs.GetInt(key, low);
  int sound = std::clamp(value, low, high);
  if (sound == value) return 0;
  Log::Warn("Preference {} = {} is out of range; stored as {}", key, value, sound);
  prefs.SetInt(key, sound);
  return 1;
}

// GameplayData::PrestigeValue has prices for 0 to 4 levels bought, so 5 is the highest level that
// can be reached.
constexpr int MAX_PRESTIGE = 5;
constexpr int LEGENDARY_LEAGUE = 19;
constexpr int HIGHEST = 2147483647;

}  // namespace

int EconomyPrefs::Clamp(PreferenceStore& prefs) {
  int changed = 0;
  changed += ClampKey(prefs, std::string(PrefKeys::MONEY), 0, HIGHEST);
  changed += ClampKey(prefs, std::string(PrefKeys::GEMS), 0, HIGHEST);
  changed += ClampKey(prefs, std::string(PrefKeys::PRESTIGE), 0, MAX_PRESTIGE);
  changed += ClampKey(prefs, std::string(PrefKeys::LEAGUE), 1, LEGENDARY_LEAGUE);
  for (int rope = 0; rope < RopesData::TOTAL_ROPES_COUNT; ++rope) {
    changed += ClampKey(prefs, PrefKeys::RopeLevel(rope), 0, RopesData::RopeMaxLevel(rope));
    changed += ClampKey(prefs, PrefKeys::RopeTokens(rope), 0, HIGHEST);
  }
  // The selection must be something the player holds: else the first rope, the starting look.
  int rope = prefs.GetInt(PrefKeys::CURRENT_ROPE, 0);
  // Rope 0 passes without an ownership test, as it is the fallback itself. The range tests come
  // before HasRope, so it is not asked about a number outside the rope list.
  if (rope != 0 &&
      (rope < 0 || rope >= RopesData::TOTAL_ROPES_COUNT || !RopesData::HasRope(prefs, rope))) {
    Log::Warn("Preference {} = {} is not an owned rope; stored as 0", PrefKeys::CURRENT_ROPE, rope);
    prefs.SetInt(PrefKeys::CURRENT_ROPE, 0);
    ++changed;
  }
  SkinData look = SkinData::GetSkinData(prefs);
  if (!SkinData::HasSkin(prefs, SkinData::SkinType::Skin, look.skin)) {
    Log::Warn("Preference {} = {} is not an owned skin", PrefKeys::CURRENT_SKIN, look.skin);
    prefs.SetInt(PrefKeys::CURRENT_SKIN, SkinData::STARTING_SKIN);
    ++changed;
  }
  if (!SkinData::HasSkin(prefs, SkinData::SkinType::Hand, look.hand)) {
    Log::Warn("Preference {} = {} is not an owned hand", PrefKeys::CURRENT_HAND, look.hand);
    prefs.SetInt(PrefKeys::CURRENT_HAND, PrefDefaults::CURRENT_HAND);
    ++changed;
  }
  return changed;
}

}  // namespace vantrel
