#include "economy/gameplay_data.h"

#include <cmath>

#include "platform/preference_store.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

int GameplayData::GetRatingUpdate(const PreferenceStore& prefs, float win_rate, bool boss_race) {
  return GetRatingUpdate(win_rate, GameData::GetLeague(prefs.GetInt(PrefKeys::RATING, 0)),
                         boss_race);
}

int GameplayData::GetRatingUpdate(float win_rate, int league, bool boss_race) {
  if (boss_race) return win_rate == 0.0f ? -50 : 50;
  // Each band scales the win rate to whole tens of trophies; the products are single precision.
  if (league <= 6) return static_cast<int>(20.0f * win_rate) / 10 * 10 + 10;
  if (league <= 9) return static_cast<int>(30.0f * win_rate) / 10 * 10;
  if (league <= 12) return static_cast<int>(40.0f * win_rate) / 10 * 10 - 10;
  // Halves go to the even neighbour (the default rounding mode), so 0.25 and 0.75 are symmetric.
  return static_cast<int>(std::nearbyint(6.0f * win_rate)) * 10 - 30;
}

int GameplayData::BonusCoins(int place, int opponents, int coin_multiplier) {
  if (opponents == 0) return 25 * coin_multiplier;
  float share = static_cast<float>(opponents - place + 1) / static_cast<float>(opponents) * 25.0f;
  return (static_cast<int>(share) + 25) * coin_multiplier;
}

int GameplayData::TimeToScore(int /*level*/, float seconds) {
  if (seconds > 90.0f) return 1000;
  return static_cast<int>((90.0f - seconds) * 50.0f + 1000.0f);
}

int GameplayData::TeamBattlePositionToStars(int position) {
  return At(TeamBattleStars, position, 1);
}

int GameplayData::BonusRunSeconds(int level) {
  if (level == 4) return 50;
  if (level == 5 || level == 16) return 60;
  return 40;
}

}  // namespace vantrel
