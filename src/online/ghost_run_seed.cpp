/*
 * Fills an empty run store on a server from a local manifest. ReadSeedManifest turns the manifest
 * into level and path pairs and gives up the whole list at the first bad entry. SeedGhostRuns then
 * asks the server for its runs and, only if there are none, uploads each replay file together with
 * a record built from that file's header. The first failure ends the work, and runs stored before
 * it stay on the server.
 */
#include "online/ghost_run_seed.h"

#include <httplib.h>

#include <ctime>
#include <nlohmann/json.hpp>

#include "online/backend_records.h"
#include "platform/files.h"
#include "platform/net/file_storage.h"
#include "replays/replay_data.h"

namespace vantrel {

namespace {

// Applied separately to connecting, reading and writing, so one request can take longer than this
// in total.
constexpr int SEED_TIMEOUT_SECONDS = 10;

// error may be null; the text is then dropped.
bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

}  // namespace

std::vector<SeedRun> ReadSeedManifest(const std::filesystem::path& manifest, std::string* error) {
  std::string read_error;
  std::optional<std::string> text = Files::ReadAllBytes(manifest, &read_error);
  if (!text) {
    Fail(error, read_error);
    return {};
  }
  // The last argument turns exceptions off: malformed text gives a discarded value, which has to
  // be tested before the value is used.
  auto j = nlohmann::json::parse(*text, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("runs") || !j["runs"].is_array()) {
    Fail(error, manifest.string() + " is not a seed manifest");
    return {};
  }
  std::vector<SeedRun> runs;
  for (const auto& entry : j["runs"]) {
    // The null default makes a missing key fail the same type test as a wrong one, so the get
    // calls below cannot throw. A level of "2" or 2.5 is refused.
    if (!entry.is_object() || !entry.value("level", nlohmann::json()).is_number_integer() ||
        !entry.value("file", nlohmann::json()).is_string()) {
      Fail(error, "a seed entry is not {\"level\": N, \"file\": \"...\"}: " + entry.dump());
      return {};
    }
    // Paths are relative to the manifest's folder: assets/seed/seed_runs.json with
    // level2/R_Seed2A0001.dat gives assets/seed/level2/R_Seed2A0001.dat.
    SeedRun run{entry["level"].get<int>(),
                manifest.parent_path() / entry["file"].get<std::string>()};
    // The stem is tested because it becomes the run's name in the store and part of both upload
    // addresses.
    if (run.level < 1 || !StorageReference::IsValidName(run.file.stem().string())) {
      Fail(error, "unusable seed entry " + entry.dump());
      return {};
    }
    runs.push_back(std::move(run));
  }
  return runs;
}

int SeedGhostRuns(const std::string& base_url, const std::string& operator_token,
                  const std::filesystem::path& manifest, std::string* error) {
  std::vector<SeedRun> runs = ReadSeedManifest(manifest, error);
  if (runs.empty()) return -1;
  httplib::Client client(base_url);
  client.set_connection_timeout(SEED_TIMEOUT_SECONDS, 0);
  client.set_read_timeout(SEED_TIMEOUT_SECONDS, 0);
  client.set_write_timeout(SEED_TIMEOUT_SECONDS, 0);
  httplib::Headers headers{{"Authorization", "Bearer " + operator_token}};
  // A world with any run of its own keeps it as it is.
  auto existing = client.Get("/db/replays.json", headers);
  if (!existing || existing->status != 200) {
    Fail(error, "cannot read the runs: " + (existing ? std::to_string(existing->status)
                                                     : httplib::to_string(existing.error())));
    return -1;
  }
  // An absent node reads as the JSON text null; any other body counts as existing runs.
  if (existing->body != "null") return 0;
  int stored = 0;
  for (const SeedRun& run : runs) {
    std::string read_error;
    std::optional<std::string> bytes = Files::ReadAllBytes(run.file, &read_error);
    // The file is read a second time, parsed, for the record's fields; the raw bytes above are
    // what is uploaded.
    std::unique_ptr<ReplayData> data = ReplayData::LoadNow(run.file, &read_error);
    if (!bytes || !data) {
      Fail(error, run.file.string() + ": " + read_error);
      return -1;
    }
    ReplayDB record;
    record.player_name = data->_player_name;
    record.level = run.level;
    record.rating = data->_rating;
    record.file_name = run.file.stem().string();
    record.skin_number = data->_skin_number;
    record.rope_number = data->_rope_number;
    record.number_of_frames = data->_number_of_frames;
    // The record carries the time of seeding, not a time from the replay.
    record.time = static_cast<int>(std::time(nullptr));
    record.elo_rating = data->_elo_rating;
    auto file = client.Put("/files/replays/" + record.file_name, headers, *bytes,
                           "application/octet-stream");
    // For level 2 and R_Seed2A0001 the record lands at /db/replays/level2/R_Seed2A0001.json.
    auto put = client.Put(
        "/db/replays/level" + std::to_string(run.level) + "/" + record.file_name + ".json", headers,
        RecordToJsonText(record), "application/json");
    // One check serves both answers: without a response the transport error is reported, otherwise
    // the status, as in "cannot store R_Seed2A0001: 401".
    for (const auto* r : {&file, &put}) {
      if (!*r || (*r)->status != 200) {
        Fail(error, "cannot store " + record.file_name + ": " +
                        (*r ? std::to_string((*r)->status) : httplib::to_string(r->error())));
        return -1;
      }
    }
    ++stored;
  }
  return stored;
}

}  // namespace vantrel
