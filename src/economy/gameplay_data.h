#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace vantrel {

class PreferenceStore;

// The static game tables. Each array keeps the index convention of its table: a league, level,
// skin or position number is the index itself, so index 0 of the league tables is not a league.
// Read them through the bounded accessors of GameData, RopesData, SkinData and LootBoxData where
// one exists; an index from outside (a stored number, a peer's record) must be checked first.
class GameplayData {
 public:
  // Entry `index` of a table, or `fallback` when the index is outside it.
  template <class T, std::size_t N>
  static constexpr T At(const std::array<T, N>& table, int index, T fallback) {
    return index >= 0 && index < static_cast<int>(N) ? table[static_cast<std::size_t>(index)]
                                                     : fallback;
  }

  // Leagues, index = league (1 "Bronze 1" to 19 "Legendary").
  // Trophies needed to leave a league; league 19 has no upper bound, so it has no entry.
  static constexpr std::array<int, 19> LeagueRating{0,    100,  250,  500,  800,  1100, 1500,
                                                    2000, 2500, 3000, 3600, 4200, 4800, 5500,
                                                    6200, 7000, 8000, 9000, 9999};
  static constexpr std::array<std::string_view, 20> LeagueName{
      "",         "Bronze 1", "Bronze 2",   "Bronze 3",   "Silver 1",   "Silver 2",   "Silver 3",
      "Gold 1",   "Gold 2",   "Gold 3",     "Platinum 1", "Platinum 2", "Platinum 3", "Master 1",
      "Master 2", "Master 3", "Champion 1", "Champion 2", "Champion 3", "Legendary"};
  static constexpr std::array<std::string_view, 20> LeagueAsset{
      "",         "League1",  "League2",  "League3",  "League4",  "League5",  "League6",
      "League7",  "League8",  "League9",  "League10", "League11", "League12", "League13",
      "League14", "League15", "League16", "League17", "League18", "League19"};
  static constexpr std::array<int, 20> LeaguePrestigeLevelBonus{0, 0, 0, 0, 1, 1, 1, 2, 2, 2,
                                                                3, 3, 3, 4, 4, 4, 5, 5, 5, 6};
  // Shifts of the opponent search's rating window for ordinary and boss races.
  static constexpr std::array<int, 20> AddedHandicapRatingPerLeague{
      0,    -350, -350, -350, -300, -300, -300, -250, -250, -250,
      -220, -220, -220, -250, -250, -250, -200, -200, -200, -150};
  static constexpr std::array<int, 20> AddedBossRatingPerLeague{
      0, 0, 0, 0, 50, 50, 50, 50, 50, 50, 100, 100, 100, 150, 150, 150, 200, 200, 200, 0};

  // Prestige: coin price of the next level, index = levels bought so far.
  static constexpr std::array<int, 5> PrestigeValue{5000, 200000, 10000000, 30000000, 100000000};
  static constexpr int MAX_PRESTIGE_BOOST_TIME = 10800;
  static constexpr int ADDED_PRESTIGE_BOOST_TIME = 1800;

  // Skins and hands, index = skin or hand number; costs in gems.
  static constexpr std::array<int, 11> SkinLeagueRequired{0, 0, 6, 5, 7, 4, 3, 2, 2, 2, 0};
  static constexpr std::array<int, 11> HandLeagueRequired{0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
  static constexpr std::array<int, 11> SkinCost{0, 0, 300, 300, 400, 300, 200, 200, 200, 200, 0};
  static constexpr std::array<int, 11> HandCost{0, 0, 200, 200, 0, 200, 200, 0, 0, 0, 0};
  // Start colour of the character's motion trail per skin: red, green, blue, alpha.
  static constexpr std::array<std::array<float, 4>, 12> SkinTrail{{
      {0.0f, 0.0f, 1.0f, 1.0f},
      {0.0f, 1.0f, 1.0f, 1.0f},
      {1.0f, 0.92156863f, 0.015686275f, 1.0f},
      {0.22352941f, 0.14117648f, 0.2627451f, 1.0f},
      {0.0f, 0.0f, 1.0f, 1.0f},
      {1.0f, 0.0f, 0.0f, 1.0f},
      {1.0f, 0.92156863f, 0.015686275f, 1.0f},
      {1.0f, 0.64705884f, 0.0f, 1.0f},
      {0.0f, 1.0f, 0.0f, 1.0f},
      {0.36862746f, 0.22745098f, 0.09019608f, 1.0f},
      {0.0f, 0.0f, 1.0f, 1.0f},
      {0.0f, 0.0f, 1.0f, 1.0f},
  }};

  // Levels, index = level number. Level 1 is the tutorial; level 6 is retired (it needs a league
  // no one reaches); 18 and 19 have names but no level.
  static constexpr std::array<std::string_view, 20> LevelName{"",
                                                              "Tutorial",
                                                              "Tribal Sands",
                                                              "Inca Mountains",
                                                              "Lost Atlantis",
                                                              "Khafre's Pyramid",
                                                              "Level6",
                                                              "Ancient Troy",
                                                              "Ropeway To Heaven",
                                                              "Shallow Bay",
                                                              "Ostrich Race",
                                                              "Cretan Labyrinth",
                                                              "Deep Blue",
                                                              "Yellow Brick Road",
                                                              "Level14",
                                                              "Level15",
                                                              "Immortal Snail",
                                                              "Rope 'n' Roll",
                                                              "Level18",
                                                              "Level19"};
  static constexpr std::array<int, 18> LevelLeagueRequired{0, 0, 2, 2, 2, 2,  999, 3, 4,
                                                           5, 6, 7, 8, 9, 10, 11,  2, 2};
  static constexpr int LEVELS_COUNT = 17;
  // The levels a friends challenge or a team battle may use, in the catalogue's order.
  static constexpr std::array<int, 14> ChallengeLevels{2, 3,  4,  5,  16, 7,  8,
                                                       9, 10, 11, 12, 13, 14, 15};

  // Bosses, index = league; 0 (and an empty name) where the league has none.
  static constexpr std::array<int, 10> BossLevel{0, 0, 0, 2, 0, 0, 5, 0, 0, 8};
  static constexpr std::array<std::string_view, 10> BossName{"",       "", "", "Chief",    "", "",
                                                             "Khafre", "", "", "Tough Guy"};
  static constexpr std::array<int, 10> BossSkin{0, 0, 0, 9, 0, 0, 6, 0, 0, 4};
  static constexpr std::array<int, 10> BossHand{0, 0, 0, 5, 0, 0, 2, 0, 0, 3};
  static constexpr std::array<int, 10> BossRope{0, 0, 0, 1, 0, 0, 2, 0, 0, 3};

  // Endless maps, index = endless level 0 to 4 (0 is no map; map 1 is always owned).
  static constexpr std::array<std::string_view, 5> EndlessLevelName{"", "Earth", "Moon",
                                                                    "Outer Space", "Kepler-10b"};
  static constexpr std::array<int, 5> EndlessLevelPrestigeRequired{0, 0, 1, 7, 10};
  static constexpr std::array<int, 5> EndlessLevelPrice{0, 0, 10000, 2000000, 30000000};

  // Missions and invites.
  static constexpr int MISSION_RACES = 3;
  static constexpr int INVITE_REWARD = 500;

  // Team battles: stars by rank, counted from 0; every rank from 15 on (or off the table) earns 1.
  static constexpr std::array<int, 15> TeamBattleStars{100, 80, 70, 61, 52, 44, 32, 25,
                                                       19,  14, 10, 7,  4,  2,  1};

  // Trophy change of a rated race for win rate (opponents - place + 1) / opponents, 1 for a win
  // and 0 for last place. The league is the one of the stored "Rating"; a boss race (in
  // Multiplayer) costs or wins a flat 50.
  static int GetRatingUpdate(const PreferenceStore& prefs, float win_rate, bool boss_race);
  // The same for a given league.
  static int GetRatingUpdate(float win_rate, int league, bool boss_race);

  // Coins paid for a place among `opponents` ghosts; coin_multiplier is
  // GameData::GetCoinMultiplier.
  static int BonusCoins(int place, int opponents, int coin_multiplier);
  // Team-battle score of one level: 1000 above 90 seconds, up to 5500 for an instant finish.
  static int TimeToScore(int level, float seconds);
  static int TeamBattlePositionToStars(int position);
  // Length of a bonus coin run on a level, in seconds.
  static int BonusRunSeconds(int level);
};

}  // namespace vantrel
