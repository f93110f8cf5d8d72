#include "shell/elo_rating.h"

#include <cmath>
#include <cstdint>

namespace vantrel {

int EloChange(float win_rate, int my_rating, int opponent_rating, int K) {
  constexpr float SCALE = 400.0f;
  // Ratings come from other players' records: a difference too large for a float power (or for
  // an int) must still give the limit of the formula, not a NaN.
  float difference =
      static_cast<float>(static_cast<std::int64_t>(my_rating) - opponent_rating) / SCALE;
  float a = static_cast<float>(std::pow(10.0, static_cast<double>(difference)));
  float expected = std::isinf(a) ? 1.0f : a / (a + 1.0f);
  return static_cast<int>((win_rate - expected) * static_cast<float>(K));
}

int TeamBattleTrophies(int own_rating, int opponent_rating, long long own_sum,
                       long long opponent_sum) {
  float result = own_sum > opponent_sum ? 1.0f : own_sum < opponent_sum ? 0.0f : 0.5f;
  int change = EloChange(result, own_rating, opponent_rating, TEAM_BATTLE_ELO_K);
  long long trophies = static_cast<long long>(own_rating) + change;
  return trophies < 0 ? 0 : trophies > 2147483647LL ? 2147483647 : static_cast<int>(trophies);
}

}  // namespace vantrel
