#pragma once

#include "platform/preference_store.h"

namespace vantrel {

// The rope catalogue and its rules over the preference store.
class RopesData {
 public:
  static constexpr int TOTAL_ROPES_COUNT = 12;

  // "Rope"n"Tokens": rope 0 holds one token by default, the others none.
  static int RopeTokens(const PreferenceStore& prefs, int rope_number);
  static void SetRopeTokens(PreferenceStore& prefs, int rope_number, int tokens);
};

}  // namespace vantrel
