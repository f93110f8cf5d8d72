// The ghost runs a fresh world starts with are real, distinct runs: no two of a level share their
// frames, and their times spread as the runs of players of different skill do.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "build_paths.h"
#include "replays/replay_data.h"
#include "server/ghost_seed.h"

namespace vantrel::testing {
namespace {

// The runs' frames are the same when every sampled position and state is.
bool SameFrames(const ReplayData& a, const ReplayData& b) {
  if (a._number_of_frames != b._number_of_frames) return false;
  for (int i = 0; i < a._number_of_frames; ++i) {
    const ReplayFrame& p = a._replay_frames[static_cast<std::size_t>(i)];
    const ReplayFrame& q = b._replay_frames[static_cast<std::size_t>(i)];
    if (p.position() != q.position() || p._player_rotation != q._player_rotation ||
        !p.SameState(q)) {
      return false;
    }
  }
  return true;
}

TEST(SeedRuns, EachLevelsRunsAreTheirOwnAndSpreadOverSeconds) {
  std::string error;
  std::vector<server::SeedRun> seed = server::ReadSeedManifest(
      std::filesystem::path(VANTREL_BUILD_ASSETS_DIR) / "seed/seed_runs.json", &error);
  ASSERT_FALSE(seed.empty()) << error;
  std::map<int, std::vector<std::unique_ptr<ReplayData>>> by_level;
  for (const server::SeedRun& run : seed) {
    auto data = ReplayData::LoadNow(run.file, &error);
    ASSERT_TRUE(data) << run.file << ": " << error;
    by_level[run.level].push_back(std::move(data));
  }
  for (const auto& [level, runs] : by_level) {
    SCOPED_TRACE("level " + std::to_string(level));
    ASSERT_GE(runs.size(), 5u) << "a full field of five";
    std::vector<float> times;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      times.push_back(runs[i]->_replay_time);
      for (std::size_t j = i + 1; j < runs.size(); ++j) {
        EXPECT_FALSE(SameFrames(*runs[i], *runs[j]))
            << runs[i]->_player_name << " and " << runs[j]->_player_name;
      }
    }
    std::sort(times.begin(), times.end());
    EXPECT_GE(times.back() - times.front(), 2.5f) << "from the quickest to the slowest";
    for (std::size_t i = 1; i < times.size(); ++i) {
      EXPECT_GT(times[i] - times[i - 1], 0.01f) << "no two finish together";
    }
  }
}

}  // namespace
}  // namespace vantrel::testing
