#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "build_paths.h"
#include "replays/replay_data.h"
#include "replays/replay_file_format.h"
#include "server/ghost_seed.h"

namespace vantrel::testing {

// The ghost runs a fresh world starts with (build/assets/seed, raced in the game by the build):
// honest runs that every check of a run must believe. A level's runs come in no promised order:
// an index only tells them apart.
inline std::vector<std::filesystem::path> SeedRunPaths(int level) {
  std::string error;
  std::vector<std::filesystem::path> paths;
  for (const server::SeedRun& run : server::ReadSeedManifest(
           std::filesystem::path(VANTREL_BUILD_ASSETS_DIR) / "seed" / "seed_runs.json", &error)) {
    if (run.level == level) paths.push_back(run.file);
  }
  return paths;
}

inline std::filesystem::path SeedRunPath(int level, std::size_t index = 0) {
  std::vector<std::filesystem::path> paths = SeedRunPaths(level);
  return index < paths.size() ? paths[index] : std::filesystem::path();
}

inline std::unique_ptr<ReplayData> LoadSeedRun(int level, std::size_t index = 0) {
  std::filesystem::path path = SeedRunPath(level, index);
  return path.empty() ? nullptr : ReplayFileReader::ReadAll(path);
}

// A run's file as the game writes it.
inline std::string EncodeRun(const ReplayData& run) {
  return ReplayFileEncoder::Encode(run);
}

}  // namespace vantrel::testing
