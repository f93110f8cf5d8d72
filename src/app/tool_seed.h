#pragma once

#include <filesystem>
#include <string>

namespace CLI {
class App;
}

namespace vantrel {

// vantrel-tool seed ...: registers the subcommands; each ends the program with its exit code.
void AddSeedCommands(CLI::App& cli);

// vantrel-tool seed manifest DIR: writes DIR/seed_runs.json (server/ghost_seed.h) for the runs
// in DIR/level<N>/R_*.dat, each record made from its file's header. 1 (and the reason on
// standard error) when a file does not read or no run is found.
int SeedManifest(const std::filesystem::path& folder);

}  // namespace vantrel
