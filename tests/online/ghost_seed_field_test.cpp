// The seed of ghosts built with the game (build/assets/seed, tools/record_seed_runs.sh): on every
// rated level a field of six runners, each a real run of that level with a record that tells
// the truth about it (a fresh backend storing it: upload_and_links_test.cpp), with more than one
// of the first ropes among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "build_paths.h"
#include "economy/gameplay_data.h"
#include "replays/replay_file_format.h"
#include "server/ghost_seed.h"

namespace vantrel::testing {
namespace {

// Six, so a new player named like one of them still meets five.
constexpr int FIELD = 6;

std::filesystem::path BuiltSeed() {
  return std::filesystem::path(VANTREL_BUILD_ASSETS_DIR) / "seed" / "seed_runs.json";
}

TEST(GhostSeedField, EveryRatedLevelHasSixDistinctRunnersWhoseRecordsMatchTheirRuns) {
  std::string error;
  std::vector<server::SeedRun> runs = server::ReadSeedManifest(BuiltSeed(), &error);
  ASSERT_FALSE(runs.empty()) << error;
  std::map<int, std::vector<std::pair<float, const server::SeedRun*>>> by_level;
  for (const server::SeedRun& run : runs) {
    SCOPED_TRACE(run.file.string());
    std::unique_ptr<ReplayData> data = ReplayFileReader::ReadAll(run.file, &error);
    ASSERT_TRUE(data) << error;
    const nlohmann::json& r = run.record;
    EXPECT_EQ(r["player_name"], data->_player_name);
    EXPECT_EQ(r["skin_number"], data->_skin_number);
    EXPECT_EQ(r["rope_number"], data->_rope_number);
    EXPECT_EQ(r["rating"], data->_rating);
    EXPECT_EQ(r["elo_rating"], data->_elo_rating);
    EXPECT_EQ(r["number_of_frames"], data->_number_of_frames);
    EXPECT_LE(data->_rope_number, 2);  // the first ropes, the ones new players meet
    EXPECT_GT(data->_replay_time, 5.0f);
    by_level[run.level].emplace_back(data->_replay_time, &run);
  }
  for (int level = 2; level <= GameplayData::LEVELS_COUNT; ++level) {
    if (GameplayData::LevelLeagueRequired[static_cast<std::size_t>(level)] >= 999) continue;
    SCOPED_TRACE("level " + std::to_string(level));
    auto& field = by_level[level];
    ASSERT_EQ(field.size(), static_cast<std::size_t>(FIELD));
    std::sort(field.begin(), field.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::set<std::string> names;
    std::set<int> ropes;
    for (std::size_t i = 0; i < field.size(); ++i) {
      const nlohmann::json& r = field[i].second->record;
      names.insert(r["player_name"].get<std::string>());
      ropes.insert(r["rope_number"].get<int>());
      if (i == 0) continue;
      // Each runner at a time of its own, and the slower the runner the lower the ratings.
      EXPECT_GE(field[i].first - field[i - 1].first, 0.09f) << r.dump();
      const nlohmann::json& faster = field[i - 1].second->record;
      EXPECT_LT(r["elo_rating"], faster["elo_rating"]) << r.dump();
      EXPECT_LT(r["rating"], faster["rating"]) << r.dump();
    }
    EXPECT_EQ(names.size(), static_cast<std::size_t>(FIELD));
    // A field of one rope would swing alike: a new player meets more than one.
    EXPECT_GE(ropes.size(), 2u);
  }
}

}  // namespace
}  // namespace vantrel::testing
