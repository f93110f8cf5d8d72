#pragma once

namespace vantrel {

class PreferenceStore;

// The player's economy as stored, made sound once at start-up: a preference file edited by hand
// (or written by an old or broken build) may hold negative coins, a rope above its max level, a
// selected rope or look the player does not own. Each such value is brought back into its range
// (and logged), so no screen or race ever works on it.
struct EconomyPrefs {
  // Returns how many keys were changed.
  static int Clamp(PreferenceStore& prefs);
};

}  // namespace vantrel
