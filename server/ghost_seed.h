#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vantrel::server {

class BackendServer;

// The ghost runs a fresh world starts with, so a new player never races an empty field. The
// seed is a manifest (seed_runs.json, written with the runs by tools/record_seed_runs.sh) that
// names each run's replay file, beside the manifest, and holds its database record:
//
//   {"runs": [{"level": 2, "file": "level2/R_Seed2Zebo.dat",
//              "record": {"player_name": "Zebo", "level": 2, "file_name": "R_Seed2Zebo", ...}}]}
//
// The file's name without ".dat" is the run's name in the file store, as an uploaded run's is.
struct SeedRun {
  int level = 0;
  std::filesystem::path file;  // absolute
  std::string name;            // in the file store's "replays" folder
  nlohmann::json record;       // under "replays/level<level>/<name>"
};

// The runs the manifest names; none (and the reason) for a manifest that does not read, or
// names a file outside its folder, or holds a record that does not match its entry.
std::vector<SeedRun> ReadSeedManifest(const std::filesystem::path& manifest, std::string* error);

// Stores every seed run and its record on the running server, unless it holds runs already
// (a world with runs of its own keeps them as they are). Every record's "time" is now. Returns
// the number of runs stored (0 when it held runs), or -1 with the reason.
int SeedGhostRuns(BackendServer& server, const std::filesystem::path& manifest, std::string* error);

}  // namespace vantrel::server
