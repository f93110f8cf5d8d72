/*
 * Builds the manifest of a seed folder from the runs stored in its level subfolders. It gathers
 * the .dat files one folder down, sorts them, reads each one and turns its header into a record,
 * then writes all records to seed_runs.json in a single step at the end. A run that cannot be read
 * stops the command before that write, so an existing manifest is then left as it was.
 */
#include "app/tool_seed.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "online/backend_records.h"
#include "platform/files.h"
#include "replays/replay_file_format.h"

namespace vantrel {

namespace {

// "level12" -> 12; 0 for a folder that is not a level's.
int LevelOfFolder(const std::string& name) {
  // "level", "level3x" and "Level3" give 0, and "level05" gives 5. "level-2" gives -2, which is
  // why the caller tests for less than 1 rather than for 0.
  constexpr std::string_view prefix = "level";
  if (name.rfind(prefix, 0) != 0) return 0;
  int level = 0;
  const char* end = name.data() + name.size();
  auto [at, ec] = std::from_chars(name.data() + prefix.size(), end, level);
  return ec == std::errc() && at == end ? level : 0;
}

}  // namespace

int SeedManifest(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // With the error_code form, a folder that cannot be opened gives an empty range and sets ec
  // instead of throwing, so it is reported apart from a folder without runs.
  for (const auto& level_dir : std::filesystem::directory_iterator(folder, ec)) {
    if (!level_dir.is_directory() || LevelOfFolder(level_dir.path().filename().string()) < 1)
      continue;
    for (const auto& entry : std::filesystem::directory_iterator(level_dir.path(), ec)) {
      if (entry.path().extension() == ".dat") files.push_back(entry.path());
    }
  }
  if (ec) {
    std::cerr << "seed manifest: cannot list " << folder.string() << ": " << ec.message() << "\n";
    return 1;
  }
  if (files.empty()) {
    std::cerr << "seed manifest: no run in " << folder.string() << "/level<N>/\n";
    return 1;
  }
  // Directory iteration has no fixed order, so sorting gives the same manifest for the same files.
  // Paths compare as text: level10 comes before level2.
  std::sort(files.begin(), files.end());
  nlohmann::ordered_json runs = nlohmann::ordered_json::array();
  for (const std::filesystem::path& file : files) {
    std::string error;
    std::unique_ptr<ReplayData> data = ReplayFileReader::ReadAll(file, &error);
    if (!data) {
      std::cerr << "seed manifest: " << file.string() << ": " << error << "\n";
      return 1;
    }
    ReplayDB record;
    record.player_name = data->_player_name;
    // The level comes from the folder's name, not from the run, so moving a file to another level
    // folder changes its record. The scan above let through just folders with a level of 1 or
    // more.
    record.level = LevelOfFolder(file.parent_path().filename().string());
    record.rating = data->_rating;
    // For level12/R_7.dat the record's file name is "R_7", while the entry's "file" below is
    // "level12/R_7.dat", relative to the seed folder.
    record.file_name = file.stem().string();
    record.skin_number = data->_skin_number;
    record.rope_number = data->_rope_number;
    record.number_of_frames = data->_number_of_frames;
    record.elo_rating = data->_elo_rating;
    runs.push_back(
        {{"level", record.level},
         {"file", file.parent_path().filename().string() + "/" + file.filename().string()},
         {"record", RecordToJson(record)}});
  }
  std::string error;
  std::string text = nlohmann::ordered_json{{"runs", std::move(runs)}}.dump(1) + "\n";
  if (!Files::WriteAllBytes(folder / "seed_runs.json", text, &error)) {
    std::cerr << "seed manifest: " << error << "\n";
    return 1;
  }
  return 0;
}

void AddSeedCommands(CLI::App& cli) {
  CLI::App* seed = cli.add_subcommand("seed", "The ghost runs a fresh server starts with");
  seed->require_subcommand(1);
  CLI::App* manifest = seed->add_subcommand(
      "manifest", "Write DIR/seed_runs.json for the runs in DIR/level<N>/*.dat");
  // The parse fills this after the function has returned, so the callback shares ownership of it.
  auto folder = std::make_shared<std::filesystem::path>();
  manifest->add_option("dir", *folder, "The seed's folder")->required();
  // The exit code leaves through CLI11's error path, which ends the program without a message.
  manifest->callback([folder] { throw CLI::RuntimeError(SeedManifest(*folder)); });
}

}  // namespace vantrel
