#pragma once

#include <cstdint>

namespace vantrel {

class PreferenceStore;

// The free wooden chests: one every four hours, and up to two saved up. The clock is the stored
// "FreeChestsOpenTime" T against the server time; a chest may be taken while T - now <= 4 hours,
// and each one taken moves T on by 4 hours (from now at the earliest). Nothing is available
// while the server time is unknown (0).
class FreeChests {
 public:
  static constexpr int TIME_TO_UNLOCK_FREE_CHEST = 14400;

  // 0, 1 or 2 chests that can be taken now.
  static int Available(const PreferenceStore& prefs, std::int32_t now);
  // Seconds until the next chest can be taken; 0 when one can be taken now or the time is
  // unknown.
  static int TimeToNext(const PreferenceStore& prefs, std::int32_t now);

  enum class OpenResult { Opened, NoServerTime, TooEarly };
  // Takes one chest: on Opened the clock has moved on and a wooden chest is to be opened (it
  // never uses a slot).
  static OpenResult OpenFreeChests(PreferenceStore& prefs, std::int32_t now);
};

}  // namespace vantrel
