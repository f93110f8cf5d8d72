#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "build_paths.h"
#include "replays/replay_data.h"
#include "replays/replay_file_format.h"

namespace vantrel::testing {

// The ghost runs a fresh world starts with (assets/seed), raced in the game: honest runs that
// every check of a run must believe.
inline std::filesystem::path SeedRunPath(int level, const std::string& runner) {
  return std::filesystem::path(VANTREL_SOURCE_ASSETS_DIR) / "seed" /
         ("level" + std::to_string(level)) / ("R_Seed" + std::to_string(level) + runner + ".dat");
}

inline std::unique_ptr<ReplayData> LoadSeedRun(int level, const std::string& runner) {
  return ReplayFileReader::ReadAll(SeedRunPath(level, runner));
}

// A run's file as the game writes it.
inline std::string EncodeRun(const ReplayData& run) {
  return ReplayFileEncoder::Encode(run);
}

}  // namespace vantrel::testing
