// Leagues, the trophy change of a rated race and the Elo rating.
#include <gtest/gtest.h>

#include <limits>

#include "economy/gameplay_data.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"
#include "store_fixture.h"
#include "support/headless_game.h"
#include "support/log_capture.h"

namespace vantrel::testing {
namespace {

// Checks the way from a trophy count to a league, and from a race result to a change of trophies
// or Elo rating. The league found from the trophies picks the band of changes for a race, while
// the league kept in the store is raised separately and does not come down with the trophies. Most
// cases are plain tables over pure functions; those that read the store get a fixture's store or a
// headless game.
TEST(Leagues, LeagueOfARatingAtTheBoundaries) {
  struct Case {
    int rating;
    int league;
  };
  for (const Case& c :
       {Case{-500, 1}, Case{0, 1}, Case{99, 1}, Case{100, 2}, Case{249, 2}, Case{250, 3},
        Case{499, 3}, Case{500, 4}, Case{1499, 6}, Case{1500, 7}, Case{2999, 9}, Case{3000, 10},
        Case{4799, 12}, Case{4800, 13}, Case{9998, 18}, Case{9999, 19}, Case{1000000, 19},
        Case{std::numeric_limits<int>::max(), 19}}) {
    EXPECT_EQ(GameData::GetLeague(c.rating), c.league) << c.rating;
  }
}

TEST(Leagues, TablesAndTheirEndsOutOfRange) {
  EXPECT_EQ(GameData::LeagueRating(0), 0);
  // LeagueRating(n) is the rating at which league n ends and n + 1 begins: 99 is still league 1
  // and 100 is league 2. League 19 has no end, so its index falls outside the table and reads 0
  // like -1 does.
  EXPECT_EQ(GameData::LeagueRating(1), 100);
  EXPECT_EQ(GameData::LeagueRating(18), 9999);
  EXPECT_EQ(GameData::LeagueRating(19), 0);
  EXPECT_EQ(GameData::LeagueRating(-1), 0);
  EXPECT_EQ(GameData::LeagueName(1), "Bronze 1");
  EXPECT_EQ(GameData::LeagueName(13), "Master 1");
  EXPECT_EQ(GameData::LeagueName(19), "Legendary");
  // An index outside the table gives the placeholder "LeagueName", whereas LeagueAsset gives an
  // empty string.
  EXPECT_EQ(GameData::LeagueName(20), "LeagueName");
  EXPECT_EQ(GameData::LeagueName(-3), "LeagueName");
  EXPECT_EQ(GameData::LeagueAsset(7), "League7");
  EXPECT_EQ(GameData::LeagueAsset(19), "League19");
  EXPECT_EQ(GameData::LeagueAsset(20), "");
  // Every league's range starts where the one before ends.
  for (int league = 1; league < 19; ++league) {
    EXPECT_LT(GameData::LeagueRating(league - 1), GameData::LeagueRating(league));
    EXPECT_EQ(GameData::GetLeague(GameData::LeagueRating(league) - 1), league);
    EXPECT_EQ(GameData::GetLeague(GameData::LeagueRating(league)), league + 1);
  }
  EXPECT_EQ(GameplayData::AddedHandicapRatingPerLeague[1], -350);
  EXPECT_EQ(GameplayData::AddedHandicapRatingPerLeague[19], -150);
  EXPECT_EQ(GameplayData::AddedBossRatingPerLeague[12], 100);
  EXPECT_EQ(GameplayData::AddedBossRatingPerLeague[19], 0);
}

using UpdateLeague = StoreTest;

// UpdateLeague returns true only when it raises the stored league. A rating of 850 lifts it to 5
// in one call, skipping the leagues between, and the later drop to 50 leaves the 5 in place.
TEST_F(UpdateLeague, RisesWithTheRatingAndNeverFalls) {
  EXPECT_FALSE(GameData::UpdateLeague(prefs));  // 0 trophies: still league 1
  EXPECT_FALSE(prefs.HasKey(PrefKeys::LEAGUE));
  prefs.SetInt(PrefKeys::RATING, 850);
  EXPECT_TRUE(GameData::UpdateLeague(prefs));
  EXPECT_EQ(prefs.GetInt(PrefKeys::LEAGUE, 0), 5);
  prefs.SetInt(PrefKeys::RATING, 50);
  EXPECT_FALSE(GameData::UpdateLeague(prefs));
  EXPECT_EQ(prefs.GetInt(PrefKeys::LEAGUE, 0), 5);
}

TEST(UpdateLeagueInGame, APromotionIsReportedExceptInTheTutorial) {
  HeadlessGame game;
  game.Frames(2);
  GameData& g = game.game_data();
  PreferenceStore& prefs = game.app().prefs();
  g._backend_state = GameData::BackendState::Ready;  // as after sign-in
  // This value reappears in the event text below: "NewLeague 3=321" is the new league followed by
  // the seconds played.
  prefs.SetInt(PrefKeys::SECONDS_PLAYED, 321);
  LogCapture log;
  // Level 1 is the tutorial. The promotion must still be stored there; just the event is held
  // back.
  g._level = 1;
  prefs.SetInt(PrefKeys::RATING, 120);
  g.UpdateLeague();
  EXPECT_EQ(prefs.GetInt(PrefKeys::LEAGUE, 0), 2);
  EXPECT_FALSE(log.Contains("Analytics event")) << "the tutorial's promotion is not reported";
  g._level = 4;
  prefs.SetInt(PrefKeys::RATING, 260);
  g.UpdateLeague();
  EXPECT_EQ(prefs.GetInt(PrefKeys::LEAGUE, 0), 3);
  EXPECT_TRUE(log.Contains("Analytics event NewLeague 3=321"));
  g.UpdateLeague();
  EXPECT_EQ(log.Count("Analytics event NewLeague"), 1) << "no promotion, no event";
}

TEST(RatingUpdate, TheFourBandsFromFirstToLastPlace) {
  struct Case {
    float win_rate;
    int league;
    int change;
  };
  // First place earns 30 in each band; last place gets 10, 0, -10 or -30 as the leagues rise.
  // Halfway between two steps the change goes towards zero: in league 15 a win rate of 0.25 lies
  // at -30 + 60 * 0.25 = -15 and gives -10, and in league 19 a rate of 0.75 lies at 15 and gives
  // 10.
  for (const Case& c : {
           Case{1.0f, 1, 30},
           Case{0.0f, 1, 10},
           Case{0.5f, 3, 20},
           Case{1.0f, 6, 30},
           Case{1.0f, 7, 30},
           Case{0.0f, 7, 0},
           Case{0.6f, 9, 10},
           Case{1.0f, 10, 30},
           Case{0.0f, 12, -10},
           Case{0.75f, 11, 20},
           Case{1.0f, 13, 30},
           Case{0.0f, 13, -30},
           Case{0.5f, 13, 0},
           Case{0.25f, 15, -10},
           Case{0.75f, 19, 10},
           Case{0.2f, 19, -20},
       }) {
    EXPECT_EQ(GameplayData::GetRatingUpdate(c.win_rate, c.league, false), c.change)
        << "win rate " << c.win_rate << " league " << c.league;
  }
}

TEST(RatingUpdate, EveryPlaceMovesInStepsOfTenWithinTheBand) {
  struct Band {
    int league;
    int last;
  };
  for (const Band& b : {Band{1, 10}, Band{8, 0}, Band{11, -10}, Band{16, -30}}) {
    for (int opponents = 1; opponents <= 6; ++opponents) {
      int previous = 1000;
      for (int place = 1; place <= opponents + 1; ++place) {
        // The win rate is the share of opponents beaten. With 4 opponents, place 1 gives 4 / 4 =
        // 1, place 2 gives 0.75 and place 5, the last, gives 0.
        float w = static_cast<float>(opponents - place + 1) / static_cast<float>(opponents);
        int change = GameplayData::GetRatingUpdate(w, b.league, false);
        EXPECT_EQ(change % 10, 0);
        EXPECT_LE(change, previous) << "a lower place never earns more";
        EXPECT_GE(change, b.last);
        EXPECT_LE(change, 30);
        previous = change;
      }
      EXPECT_EQ(previous, b.last) << "last place, league " << b.league;
    }
  }
}

TEST(RatingUpdate, BossRaceIsAFlatFiftyEitherWay) {
  for (int league : {3, 6, 9, 15}) {
    EXPECT_EQ(GameplayData::GetRatingUpdate(0.0f, league, true), -50);
    EXPECT_EQ(GameplayData::GetRatingUpdate(0.25f, league, true), 50);
    EXPECT_EQ(GameplayData::GetRatingUpdate(1.0f, league, true), 50);
  }
}

using RatingUpdateFromStore = StoreTest;

TEST_F(RatingUpdateFromStore, UsesTheLeagueOfTheStoredRating) {
  // The stored "League" is the highest reached; the band follows the trophies.
  prefs.SetInt(PrefKeys::LEAGUE, 14);
  // No trophies are stored yet, so the rating reads as league 1 and last place still earns 10,
  // even though the stored league is 14.
  EXPECT_EQ(GameplayData::GetRatingUpdate(prefs, 0.0f, false), 10);
  prefs.SetInt(PrefKeys::RATING, 5000);
  EXPECT_EQ(GameplayData::GetRatingUpdate(prefs, 0.0f, false), -30);
}

// The change is K * (win_rate - expected), with expected = 1 / (1 + 10^((theirs - mine) / 400)),
// cut towards zero. For 1900 against 1500 expected is 0.909, so a win gives 256 * 0.091 = 23.3,
// hence 23, and a loss gives -232.7, hence -232.
TEST(EloRating, WorkedExamples) {
  struct Case {
    float win_rate;
    int mine;
    int theirs;
    int K;
    int change;
  };
  for (const Case& c : {Case{1.0f, 1500, 1500, 256, 128}, Case{0.0f, 1500, 1500, 256, -128},
                        Case{0.5f, 1500, 1500, 256, 0}, Case{1.0f, 1900, 1500, 256, 23},
                        Case{0.0f, 1900, 1500, 256, -232}, Case{1.0f, 1500, 1900, 256, 232},
                        Case{1.0f, 1000, 1000, 128, 64}, Case{0.0f, 1100, 1000, 128, -81}}) {
    EXPECT_EQ(GameData::EloRatingUpdate(c.win_rate, c.mine, c.theirs, c.K), c.change)
        << c.win_rate << " " << c.mine << " vs " << c.theirs << " K=" << c.K;
  }
}

TEST(EloRating, AbsurdOpponentRatingsGiveTheLimitNotGarbage) {
  // An opponent's rating is another player's record; however far off, the change stays in
  // [-K, K] and leans the right way.
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  EXPECT_EQ(GameData::EloRatingUpdate(0.0f, 1500, kMax, 256), 0);
  EXPECT_EQ(GameData::EloRatingUpdate(1.0f, 1500, kMax, 256), 256);
  EXPECT_EQ(GameData::EloRatingUpdate(1.0f, 1500, kMin, 256), 0);
  EXPECT_EQ(GameData::EloRatingUpdate(0.0f, 1500, kMin, 256), -256);
  // The gap between these two ratings does not fit in an int, so the subtraction has to be done in
  // a wider type.
  EXPECT_EQ(GameData::EloRatingUpdate(0.0f, kMax, kMin, 256), -256);
}

using EloFromStore = StoreTest;

// The last argument is the number of opponents. It matters only as zero or not here: 3 opponents
// and 1 opponent both give changes that match K = 256, namely 128 for equal ratings and 23 for
// 1900 against 1500.
TEST_F(EloFromStore, PlayerRatingDefaultsTo1500AndNoOpponentsMeansNoChange) {
  EXPECT_EQ(GameData::GetEloRatingUpdate(prefs, 1.0f, 1500, 3), 128);
  EXPECT_EQ(GameData::GetEloRatingUpdate(prefs, 1.0f, 1500, 0), 0);
  prefs.SetInt(PrefKeys::ELO_RATING, 1900);
  EXPECT_EQ(GameData::GetEloRatingUpdate(prefs, 1.0f, 1500, 1), 23);
}

}  // namespace
}  // namespace vantrel::testing
