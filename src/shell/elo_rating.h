#pragma once

namespace vantrel {

// The Elo change of a side rated my_rating against opponent_rating for a result win_rate (1 a
// win, 0 a loss, 0.5 a tie) and factor K, in 32-bit float, truncated towards zero. A difference
// of 400 points makes the stronger side ten times as likely to win. Shared by the races, the
// team battles and the server's check of a closed battle.
int EloChange(float win_rate, int my_rating, int opponent_rating, int K);

// A team battle's closing: the new trophies of a side rated own_rating (as stored in the battle
// at its creation) against opponent_rating, whose players' scores sum to own_sum against
// opponent_sum. The side with the higher sum wins, equal sums tie; never below 0.
inline constexpr int TEAM_BATTLE_ELO_K = 128;
int TeamBattleTrophies(int own_rating, int opponent_rating, long long own_sum,
                       long long opponent_sum);

}  // namespace vantrel
