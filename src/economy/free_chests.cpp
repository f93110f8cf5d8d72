#include "economy/free_chests.h"

#include <algorithm>
#include <limits>

#include "platform/preference_store.h"
#include "shell/preference_keys.h"

namespace vantrel {

namespace {

// T - now, in 64 bits so that a far-off stored time cannot wrap. Taking both chests puts T at
// most two periods ahead; a store edited (or a clock run) further ahead counts as that.
std::int64_t Ahead(const PreferenceStore& prefs, std::int32_t now) {
  std::int64_t ahead =
      static_cast<std::int64_t>(prefs.GetInt(PrefKeys::FREE_CHESTS_OPEN_TIME, 0)) - now;
  return std::min<std::int64_t>(ahead, 2 * FreeChests::TIME_TO_UNLOCK_FREE_CHEST);
}

}  // namespace

int FreeChests::Available(const PreferenceStore& prefs, std::int32_t now) {
  if (now == 0) return 0;
  std::int64_t ahead = Ahead(prefs, now);
  if (ahead <= 0) return 2;
  return ahead <= TIME_TO_UNLOCK_FREE_CHEST ? 1 : 0;
}

int FreeChests::TimeToNext(const PreferenceStore& prefs, std::int32_t now) {
  if (now == 0) return 0;
  return static_cast<int>(std::max<std::int64_t>(Ahead(prefs, now) - TIME_TO_UNLOCK_FREE_CHEST, 0));
}

FreeChests::OpenResult FreeChests::OpenFreeChests(PreferenceStore& prefs, std::int32_t now) {
  if (now == 0) return OpenResult::NoServerTime;
  if (Available(prefs, now) == 0) return OpenResult::TooEarly;
  std::int64_t open_time = now + Ahead(prefs, now);
  std::int64_t next =
      std::max(open_time, static_cast<std::int64_t>(now)) + TIME_TO_UNLOCK_FREE_CHEST;
  prefs.SetInt(PrefKeys::FREE_CHESTS_OPEN_TIME,
               static_cast<std::int32_t>(
                   std::min<std::int64_t>(next, std::numeric_limits<std::int32_t>::max())));
  return OpenResult::Opened;
}

}  // namespace vantrel
