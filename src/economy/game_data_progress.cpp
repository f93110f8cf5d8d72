// Leagues, ratings, prestige and the coin series of the game-wide state.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "economy/gameplay_data.h"
#include "platform/app.h"
#include "shell/elo_rating.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

namespace {

// Preferences hold 32-bit integers, so a time or value computed in 64 bits is held at the limit
// instead of wrapping.
std::int32_t ClampToInt32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// Follows the device's clock, which can jump either way when the user sets it.
std::int64_t GameData::DeviceTime() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

int GameData::LeagueRating(int league) {
  return GameplayData::At(GameplayData::LeagueRating, league, 0);
}

// Climbs while the rating meets the league's mark: 250 passes 100 and 250 but not 500, giving
// league 3. League 19 has no mark, so LeagueRating returns 0 there and the climb ends.
int GameData::GetLeague(int rating) {
  int league = 1;
  while (LeagueRating(league) != 0 && rating >= LeagueRating(league))
    ++league;
  return league;
}

std::string GameData::LeagueName(int league) {
  return std::string(
      GameplayData::At(GameplayData::LeagueName, league, std::string_view("LeagueName")));
}

std::string GameData::LeagueAsset(int league) {
  return std::string(GameplayData::At(GameplayData::LeagueAsset, league, std::string_view()));
}

bool GameData::UpdateLeague(PreferenceStore& prefs) {
  int old_league = prefs.GetInt(PrefKeys::LEAGUE, PrefDefaults::LEAGUE);
  int new_league = GetLeague(prefs.GetInt(PrefKeys::RATING, 0));
  // The stored league only rises; losing trophies does not take it back.
  if (old_league >= new_league) return false;
  prefs.SetInt(PrefKeys::LEAGUE, new_league);
  return true;
}

int GameData::GetEloRatingUpdate(const PreferenceStore& prefs, float win_rate, int opponents_rating,
                                 int number_of_opponents) {
  if (number_of_opponents == 0) return 0;
  return EloRatingUpdate(win_rate, prefs.GetInt(PrefKeys::ELO_RATING, PrefDefaults::ELO_RATING),
                         opponents_rating, ELO_K_FACTOR);
}

int GameData::EloRatingUpdate(float win_rate, int my_rating, int opponent_rating, int K) {
  return EloChange(win_rate, my_rating, opponent_rating, K);
}

int GameData::LeaguePrestigeLevelBonus(int league) {
  return GameplayData::At(GameplayData::LeaguePrestigeLevelBonus, league, 0);
}

// Returns 0 once all five levels are bought, which BuyPrestige takes as nothing left to buy.
int GameData::PrestigeValue(const PreferenceStore& prefs) {
  return GameplayData::At(GameplayData::PrestigeValue, prefs.GetInt(PrefKeys::PRESTIGE, 0), 0);
}

int GameData::PrestigeBoost(const PreferenceStore& prefs, std::int64_t now) {
  std::int64_t end = prefs.GetInt(PrefKeys::BOOST_PRESTIGE_TIME, 0);
  // An end further ahead than a boost can reach means the clock was moved: no boost.
  return now <= end && end <= now + GameplayData::MAX_PRESTIGE_BOOST_TIME ? 1 : 0;
}

void GameData::ExtendPrestigeBoost(PreferenceStore& prefs, std::int64_t now) {
  std::int64_t end = prefs.GetInt(PrefKeys::BOOST_PRESTIGE_TIME, 0);
  if (PrestigeBoost(prefs, now) == 1) {
    // With 10000 seconds left, adding 1800 would give 11800, so the end is held at 10800 from now.
    // Without this limit PrestigeBoost would take the end for a moved clock and refuse the boost.
    end = std::min(end + GameplayData::ADDED_PRESTIGE_BOOST_TIME,
                   now + GameplayData::MAX_PRESTIGE_BOOST_TIME);
  } else {
    // Counts from now, since an end that has passed or lies too far ahead is no base to add to.
    end = now + GameplayData::ADDED_PRESTIGE_BOOST_TIME;
  }
  prefs.SetInt(PrefKeys::BOOST_PRESTIGE_TIME, ClampToInt32(end));
}

int GameData::TotalPrestigeLevelWithoutBoost(const PreferenceStore& prefs) {
  return prefs.GetInt(PrefKeys::PRESTIGE, 0) +
         LeaguePrestigeLevelBonus(prefs.GetInt(PrefKeys::LEAGUE, PrefDefaults::LEAGUE));
}

int GameData::TotalPrestigeLevel(const PreferenceStore& prefs, std::int64_t now) {
  return TotalPrestigeLevelWithoutBoost(prefs) + PrestigeBoost(prefs, now);
}

// Gives the series 1, 2, 5, 10, 20, 50 and so on: the remainder by 3 picks the digit and the
// quotient the number of zeros. For 7 that is 2 with two zeros, 200; negative numbers count as 0
// and give 1.
int GameData::CoinNumberValue(int coin_number) {
  static constexpr int kSteps[3] = {1, 2, 5};
  int n = std::max(coin_number, 0);
  std::int64_t value = kSteps[n % 3];
  // Saturates instead of overflowing; no reward comes near it.
  for (int q = n / 3; q > 0 && value <= std::numeric_limits<std::int32_t>::max(); --q) {
    // The value is at most 2147483647 before this step, so the product fits in 64 bits and
    // ClampToInt32 can bring it down afterwards.
    value *= 10;
  }
  return ClampToInt32(value);
}

// Five bought levels, the 6 of league 19 and a running boost make level 12, a multiplier of 10000.
int GameData::GetCoinMultiplier(const PreferenceStore& prefs, std::int64_t now) {
  return CoinNumberValue(TotalPrestigeLevel(prefs, now));
}

bool GameData::BuyPrestige(PreferenceStore& prefs) {
  int price = PrestigeValue(prefs);
  // The zero test comes first, or levels past the last price would be bought for nothing. The
  // level is raised only after the payment has succeeded.
  if (price == 0 || !BuyWithCoins(prefs, price)) return false;
  prefs.SetInt(PrefKeys::PRESTIGE, prefs.GetInt(PrefKeys::PRESTIGE, 0) + 1);
  return true;
}

// A number outside the tables gives 0, the same as an item that asks for no league.
int GameData::SkinLeagueRequired(SkinType skin_type, int skin_number) {
  switch (skin_type) {
    case SkinType::Skin:
      return GameplayData::At(GameplayData::SkinLeagueRequired, skin_number, 0);
    case SkinType::Hand:
      return GameplayData::At(GameplayData::HandLeagueRequired, skin_number, 0);
  }
  return 0;
}

}  // namespace vantrel
