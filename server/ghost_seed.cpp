/*
 * Loads a JSON manifest of recorded runs and hands them to a server as its starting content.
 * Reading the manifest checks every entry and stops at the first bad one, so callers get the whole
 * list or an empty one with a reason. Seeding then reads each replay into memory and builds one
 * record object, and calls the server only once everything has loaded; a missing replay therefore
 * leaves the server untouched.
 */
#include "server/ghost_seed.h"

#include <ctime>
#include <fstream>
#include <iterator>

#include "server/backend_server.h"
#include "server/file_store.h"

namespace vantrel::server {

namespace {

constexpr const char* RUNS_NODE = "replays";
constexpr const char* RUNS_FOLDER = "replays";

// The empty list is itself the failure signal, so error may be null and the caller can still tell.
std::vector<SeedRun> Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return {};
}

std::optional<std::string> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// A relative path of plain names below the manifest's folder ("level2/R_x.dat").
bool StaysInside(const std::filesystem::path& relative) {
  if (relative.empty() || relative.is_absolute()) return false;
  for (const auto& part : relative) {
    // Checking part by part refuses "level2/../x.dat", because ".." starts with a dot.
    if (!FileStore::IsValidName(part.string())) return false;
  }
  return true;
}

}  // namespace

std::vector<SeedRun> ReadSeedManifest(const std::filesystem::path& manifest, std::string* error) {
  std::optional<std::string> text = ReadBytes(manifest);
  if (!text) return Fail(error, "cannot read " + manifest.string());
  // With exceptions turned off, bad JSON comes back as a discarded value, tested below.
  auto j = nlohmann::json::parse(*text, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("runs") || !j["runs"].is_array()) {
    return Fail(error, manifest.string() + " is not a seed manifest");
  }
  std::filesystem::path folder = std::filesystem::absolute(manifest).parent_path();
  std::vector<SeedRun> runs;
  for (const auto& entry : j["runs"]) {
    // A missing key yields null, which fails the type test instead of throwing.
    if (!entry.is_object() || !entry.value("level", nlohmann::json()).is_number_integer() ||
        !entry.value("file", nlohmann::json()).is_string() ||
        !entry.value("record", nlohmann::json()).is_object()) {
      return Fail(error,
                  "a seed entry is not {\"level\": N, \"file\": \"...\", \"record\": {...}}: " +
                      entry.dump());
    }
    std::filesystem::path relative(entry["file"].get<std::string>());
    // "level2/R_x.dat" gives the name "R_x"; the folder part is dropped.
    SeedRun run{entry["level"].get<int>(), folder / relative, relative.stem().string(),
                entry["record"]};
    const nlohmann::json& r = run.record;
    // The record repeats the entry's level and name, and the database key is later built from the
    // entry, so the two must agree.
    bool matches = r.value("file_name", nlohmann::json()) == run.name &&
                   r.value("level", nlohmann::json()) == run.level &&
                   r.value("player_name", nlohmann::json()).is_string() &&
                   r.value("elo_rating", nlohmann::json()).is_number_integer();
    if (run.level < 1 || !StaysInside(relative) || relative.extension() != ".dat" || !matches) {
      return Fail(error, "unusable seed entry " + entry.dump());
    }
    runs.push_back(std::move(run));
  }
  // An empty list would read as failure without a reason, so it gets one here.
  if (runs.empty()) return Fail(error, manifest.string() + " names no run");
  return runs;
}

int SeedGhostRuns(BackendServer& server, const std::filesystem::path& manifest,
                  std::string* error) {
  std::vector<SeedRun> runs = ReadSeedManifest(manifest, error);
  if (runs.empty()) return -1;
  std::vector<BackendServer::SeedFile> files;
  nlohmann::json records = nlohmann::json::object();
  auto now = static_cast<std::int64_t>(std::time(nullptr));
  for (SeedRun& run : runs) {
    std::optional<std::string> bytes = ReadBytes(run.file);
    if (!bytes) {
      if (error) *error = "cannot read " + run.file.string();
      return -1;
    }
    files.push_back({run.name, std::move(*bytes)});
    run.record["time"] = now;
    // Level 2 and "R_x" give the key "level2/R_x".
    records["level" + std::to_string(run.level) + "/" + run.name] = std::move(run.record);
  }
  return server.SeedIfEmpty(RUNS_NODE, records, RUNS_FOLDER, files, error);
}

}  // namespace vantrel::server
