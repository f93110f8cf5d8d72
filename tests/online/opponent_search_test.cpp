// The multiplayer opponent search against a real server on loopback: records seeded at chosen
// Elo ratings, their run files in the file store, and a headless game fetching its ghosts.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "online/get_replays.h"
#include "online/online_game.h"
#include "replays/replay_data.h"
#include "replays/replays.h"
#include "replays/seed_runs.h"
#include "shell/preference_keys.h"
#include "support/log_capture.h"
#include "support/test_backend.h"

namespace vantrel::testing {
namespace {

using FetchState = GetReplays::GetReplaysState;

// The player searching: Elo 1500 in league 0 (no handicap), so every window is centred on
// 1500 moved by the search's random shift of -100 .. 99. Whatever the shift, ratings in
// [1399, 1600] lie inside the ±200 window and ratings in [1100, 1199] or [1800, 1899] lie
// outside it but inside the ±500 one; ratings below 900 or above 2099 only the widest reaches.
constexpr int PLAYER_ELO = 1500;
constexpr const char* PLAYER = "Me";
// The half-widths of the windows, in the order they are tried.
constexpr int WIDTHS[] = {50, 200, 500, 9999999};

struct Seeded {
  int elo;
  std::string name;
  // BadName: the record names a file the store could not hold (it would leave its folder).
  // Teleport, ThroughWalls, OneSecond: a run changed after the race, as a hostile server may
  // hand one out: a jump half way, a straight line from start to finish, a time of one second.
  enum class File {
    Good,
    Missing,
    Damaged,
    BadName,
    Teleport,
    ThroughWalls,
    OneSecond
  } file = File::Good;
};

// An honest run of level 2 whose header names its runner and Elo rating, so a downloaded ghost
// tells which record it came from.
std::string RunFile(const std::string& name, int elo, Seeded::File kind = Seeded::File::Good) {
  static const std::unique_ptr<ReplayData> raced = LoadSeedRun(2);
  ReplayData run = *raced;
  run._player_name = name;
  run._elo_rating = elo;
  const int n = run._number_of_frames;
  auto at = [&](int i) -> ReplayFrame& { return run._replay_frames[static_cast<std::size_t>(i)]; };
  if (kind == Seeded::File::Teleport) at(n / 2)._player_position_x += 25.0f;
  if (kind == Seeded::File::OneSecond) run._replay_time = 1.0f;
  if (kind == Seeded::File::ThroughWalls) {
    Vec2 from = at(0).position(), to = at(n - 1).position();
    for (int i = 1; i + 1 < n; ++i) {
      Vec2 p = Vec2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(n - 1));
      at(i)._player_position_x = p.x;
      at(i)._player_position_y = p.y;
    }
  }
  return EncodeRun(run);
}

std::string FileName(std::size_t i) {
  std::string digits = std::to_string(i);
  return "R_seed" + std::string(6 - digits.size(), '0') + digits;
}

void Seed(TestBackend& backend, const std::vector<Seeded>& records) {
  nlohmann::json level = nlohmann::json::object();
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Seeded& r = records[i];
    std::string file = FileName(i);
    level[file] = {{"player_name", r.name}, {"level", 2},         {"rating", 400},
                   {"file_name", file},     {"skin_number", 1},   {"rope_number", 0},
                   {"number_of_frames", 2}, {"time", 1700000000}, {"elo_rating", r.elo}};
    if (r.file == Seeded::File::BadName) level[file]["file_name"] = "../" + file;
    if (r.file == Seeded::File::Good || r.file == Seeded::File::Teleport ||
        r.file == Seeded::File::ThroughWalls || r.file == Seeded::File::OneSecond) {
      ASSERT_EQ(backend.PutFile("replays", file, RunFile(r.name, r.elo, r.file)), 200);
    } else if (r.file == Seeded::File::Damaged) {
      ASSERT_EQ(backend.PutFile("replays", file, "this is no run at all"), 200);
    }
  }
  if (!records.empty()) {
    ASSERT_EQ(backend.Put("replays/level2", level), 200);
  }
}

struct Ghost {
  std::string name;
  int elo;
  bool operator<(const Ghost& o) const { return std::tie(name, elo) < std::tie(o.name, o.elo); }
};

struct Fetched {
  int opponents = -1;
  std::vector<Ghost> ghosts;                 // OpponentPath(0 .. opponents - 1), in order
  std::vector<std::pair<int, int>> windows;  // the rating windows asked for, in order
};

// A level 2 multiplayer fetch by the player, to its end.
Fetched Fetch(TestBackend& backend) {
  Fetched out;
  LogCapture log;
  OnlineGame o(backend.url(), {}, 1.0 / 60.0, {}, OnlineGame::QUIET_SCENE);
  EXPECT_TRUE(o.SignedIn()) << o.g()._backend_error_string;
  PreferenceStore& prefs = o.g().app().prefs();
  prefs.SetInt(PrefKeys::LEAGUE, 0);
  prefs.SetInt(PrefKeys::ELO_RATING, PLAYER_ELO);
  o.g()._player_name = PLAYER;
  o.g()._level = 2;
  o.g()._boss_level = false;
  GetReplays& fetch = *o.g()._get_replays;
  fetch.StartGetReplays(GameData::GameMode::Multiplayer);
  EXPECT_TRUE(o.Until([&] { return fetch._state == FetchState::Done; }, 20.0))
      << static_cast<int>(fetch._state);
  out.opponents = fetch._opponents;
  for (int i = 0; i < fetch._opponents; ++i) {
    std::string error;
    auto run = ReplayData::LoadNow(Replays::OpponentPath(i), &error);
    EXPECT_TRUE(run) << "opponent " << i << ": " << error;
    if (run) out.ghosts.push_back({run->_player_name, run->_elo_rating});
  }
  static const std::regex window(R"(Query url=.*startAt=(-?\d+).*endAt=(-?\d+))");
  for (const std::string& line : log.lines()) {
    std::smatch m;
    if (std::regex_search(line, m, window))
      out.windows.emplace_back(std::stoi(m[1]), std::stoi(m[2]));
  }
  return out;
}

// Ratings from..to in steps, all by one runner.
void AddRun(std::vector<Seeded>& records, int from, int to, int step, const std::string& name) {
  for (int elo = from; elo <= to; elo += step)
    records.push_back({elo, name});
}

struct SearchCase {
  const char* what;
  std::vector<Seeded> records;
  std::size_t windows;              // how many windows the search asks for
  std::set<std::string> opponents;  // exactly these runners become ghosts
};

std::vector<SearchCase> SearchCases() {
  std::vector<SearchCase> cases;
  {
    // 10 records inside ±200 are too few; ±500 holds 8 + 10 + 7, of which the 20 lowest are
    // taken: the 1820 .. 1860 ones and everything beyond ±500 stay out.
    std::vector<Seeded> r{
        {1100, "Ann"}, {1400, "Bea"}, {1410, PLAYER}, {1800, "Cid"}, {1810, "Dov"}};
    AddRun(r, 1110, 1170, 10, "Dup");
    AddRun(r, 1420, 1490, 10, "Dup");
    AddRun(r, 1820, 1860, 10, "Eve");
    r.push_back({500, "Far"});
    r.push_back({2500, "Far"});
    cases.push_back({"too few inside 200 widens to 500 and takes its 20 lowest",
                     r,
                     3,
                     {"Ann", "Bea", "Cid", "Dov", "Dup"}});
  }
  {
    // 20 records inside ±200 are enough: the ones only ±500 reaches are never asked for.
    std::vector<Seeded> r{{1400, "Ann"}, {1410, "Bea"}, {1420, "Cid"},
                          {1430, "Dov"}, {1440, "Dup"}, {1450, PLAYER}};
    AddRun(r, 1460, 1590, 10, "Dup");
    AddRun(r, 1100, 1190, 10, "Low");
    AddRun(r, 1800, 1890, 10, "High");
    cases.push_back(
        {"enough inside 200 never asks wider", r, 2, {"Ann", "Bea", "Cid", "Dov", "Dup"}});
  }
  {
    // Even the widest window has fewer than wanted: the search goes on with what it found, and
    // the player's own runs are never his opponents.
    std::vector<Seeded> r{{100, "Ann"},  {1500, "Bea"},  {1501, "Bea"},
                          {9000, "Cid"}, {1502, PLAYER}, {3000, PLAYER}};
    cases.push_back({"too few everywhere takes what there is", r, 4, {"Ann", "Bea", "Cid"}});
  }
  {
    // 20 records inside ±200, but 17 name a file the store never received (an upload that
    // failed after its record was written): they do not count, and ±500 is asked for the rest.
    std::vector<Seeded> r{{1400, "Ann"}, {1410, "Bea"}, {1420, "Cid"}};
    for (int elo = 1430; elo <= 1590; elo += 10)
      r.push_back({elo, "Gone" + std::to_string(elo), Seeded::File::Missing});
    AddRun(r, 1100, 1190, 10, "Dov");
    AddRun(r, 1800, 1890, 10, "Eve");
    cases.push_back(
        {"records without their file fill no window", r, 3, {"Ann", "Bea", "Cid", "Dov", "Eve"}});
  }
  cases.push_back({"an empty level gives no opponents", {}, 4, {}});
  return cases;
}

TEST(OpponentSearch, TheWindowWidensUntilItHoldsEnoughAndEachRunnerIsOneGhost) {
  for (const SearchCase& c : SearchCases()) {
    SCOPED_TRACE(c.what);
    TestBackend backend;
    Seed(backend, c.records);
    Fetched f = Fetch(backend);

    // The windows share their centre, the player's rating moved by at most 100, and widen by
    // the game's steps.
    ASSERT_EQ(f.windows.size(), c.windows);
    int centre = (f.windows[0].first + f.windows[0].second) / 2;
    EXPECT_GE(centre, PLAYER_ELO - 100);
    EXPECT_LT(centre, PLAYER_ELO + 100);
    for (std::size_t k = 0; k < f.windows.size(); ++k) {
      EXPECT_EQ(f.windows[k].first, centre - WIDTHS[k]) << k;
      EXPECT_EQ(f.windows[k].second, centre + WIDTHS[k]) << k;
    }

    // Each ghost is one of the seeded runs, downloaded whole, under the name it was run by.
    std::set<Ghost> seeded;
    for (const Seeded& r : c.records)
      seeded.insert({r.name, r.elo});
    std::set<std::string> names;
    for (const Ghost& ghost : f.ghosts) {
      EXPECT_TRUE(seeded.contains(ghost)) << ghost.name << " " << ghost.elo;
      EXPECT_TRUE(names.insert(ghost.name).second) << ghost.name << " is two ghosts";
    }
    EXPECT_EQ(f.opponents, static_cast<int>(c.opponents.size()));
    EXPECT_EQ(names, c.opponents);
  }
}

TEST(OpponentSearch, AFailedDownloadIsReplacedByTheNextRecordAndTheGhostsAreNumberedWithoutGaps) {
  // 20 records inside ±200: five runners whose runs arrive, one whose file is missing in the
  // store, one whose record names a file outside the store and one whose file is no run. One of
  // Dup's files is missing too; his others stand in.
  std::vector<Seeded> r{
      {1400, "Ann"},
      {1410, "Bea"},
      {1420, "Cid"},
      {1430, "Dov"},
      {1440, "Gone", Seeded::File::Missing},
      {1450, "Lost", Seeded::File::BadName},
      {1460, "Junk", Seeded::File::Damaged},
      {1470, "Dup", Seeded::File::Missing},
  };
  AddRun(r, 1480, 1590, 10, "Dup");
  ASSERT_EQ(r.size(), 20u);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);  // the shuffle puts the failures in other slots each time
    TestBackend backend;
    Seed(backend, r);
    Fetched f = Fetch(backend);
    ASSERT_EQ(f.opponents, GetReplays::OPPONENTS_WANTED);
    ASSERT_EQ(f.ghosts.size(), 5u);
    std::set<std::string> names;
    for (const Ghost& ghost : f.ghosts)
      names.insert(ghost.name);
    EXPECT_EQ(names, (std::set<std::string>{"Ann", "Bea", "Cid", "Dov", "Dup"}));
    for (const Ghost& ghost : f.ghosts) {
      if (ghost.name == "Dup") {
        EXPECT_NE(ghost.elo, 1470) << "the missing file";
      }
    }
  }
}

// The server hands out runs changed after their race (its operators wrote them, or it is not
// ours): the game checks each before racing it, and takes the next record in its place.
TEST(OpponentSearch, TamperedRunsFromTheServerAreNeverRaced) {
  std::vector<Seeded> r{
      {1400, "Ann"},
      {1410, "Jumper", Seeded::File::Teleport},
      {1420, "Wallwalker", Seeded::File::ThroughWalls},
      {1430, "Quick", Seeded::File::OneSecond},
      {1440, "Bea"},
      {1450, "Cid"},
      {1460, "Dov"},
  };
  AddRun(r, 1470, 1590, 10, "Eve");
  TestBackend backend;
  Seed(backend, r);
  Fetched f = Fetch(backend);
  ASSERT_EQ(f.opponents, GetReplays::OPPONENTS_WANTED);
  std::set<std::string> names;
  for (const Ghost& ghost : f.ghosts)
    names.insert(ghost.name);
  EXPECT_EQ(names, (std::set<std::string>{"Ann", "Bea", "Cid", "Dov", "Eve"}));
}

}  // namespace
}  // namespace vantrel::testing
