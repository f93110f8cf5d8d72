#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vantrel {

// The ghost runs a fresh world starts with, so a new player never races an empty field. The
// seed is a manifest (assets/seed/seed_runs.json) naming replay files by level:
//
//   {"runs": [{"level": 2, "file": "level2/R_Seed2A0001.dat"}, ...]}
//
// Each file's own header gives the record (name, ratings, skin, rope, frames); its name without
// ".dat" is the run's name in the file store, as an uploaded run's would be.
struct SeedRun {
  int level = 0;
  std::filesystem::path file;
};

// The runs the manifest names, with paths made absolute; none (and the reason) for a manifest
// that does not read or names an unusable file.
std::vector<SeedRun> ReadSeedManifest(const std::filesystem::path& manifest, std::string* error);

// Stores every seed run and its record on the server at base_url with the operators' token,
// unless the server holds runs already. Blocks; for a worker thread. Returns the number of runs
// stored (0 when it held runs), or -1 with the reason.
int SeedGhostRuns(const std::string& base_url, const std::string& operator_token,
                  const std::filesystem::path& manifest, std::string* error);

}  // namespace vantrel
