#include "economy/ropes_data.h"

#include "shell/preference_keys.h"

namespace vantrel {

int RopesData::RopeTokens(const PreferenceStore& prefs, int rope_number) {
  return prefs.GetInt(PrefKeys::RopeTokens(rope_number), PrefDefaults::RopeTokens(rope_number));
}

void RopesData::SetRopeTokens(PreferenceStore& prefs, int rope_number, int tokens) {
  prefs.SetInt(PrefKeys::RopeTokens(rope_number), tokens);
}

}  // namespace vantrel
