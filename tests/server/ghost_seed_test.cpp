// The ghost runs a fresh world starts with: stored once, whole, through the real server, and a
// manifest that names a file outside its folder or disagrees with itself stores nothing.
#include "server/ghost_seed.h"

#include <ctime>
#include <fstream>
#include <functional>
#include <vector>

#include "server/backend_fixture.h"
#include "support/command.h"

namespace vantrel::testing {
namespace {

// Runs the ghost seeding against a real server, first in process and then as the built program.
// WriteSeed lays out a small seed folder under the test's directory and returns the manifest path,
// which the tests pass to SeedGhostRuns, sometimes after spoiling it. The result is the number of
// runs stored, 0 when the world already holds runs, or -1 with a message when the manifest is
// refused. Database records and downloaded files are then checked separately.
class GhostSeedTest : public BackendTest {
 protected:
  // A seed folder with a run file per entry (level, name, bytes) and its manifest.
  std::filesystem::path WriteSeed(
      const std::vector<std::tuple<int, std::string, std::string>>& runs) {
    std::filesystem::path folder = _dir / "seed";
    nlohmann::json manifest = {{"runs", nlohmann::json::array()}};
    for (const auto& [level, name, bytes] : runs) {
      std::string relative = "level" + std::to_string(level) + "/" + name + ".dat";
      // A file stream does not create folders, so the level's folder has to exist first; a second
      // run of the same level finds it there, which is no error.
      std::filesystem::create_directories(folder / ("level" + std::to_string(level)));
      std::ofstream(folder / relative, std::ios::binary) << bytes;
      // The record repeats the entry's level and the file's name without ".dat"; the refusal cases
      // below rely on these agreeing until one is spoiled.
      manifest["runs"].push_back({{"level", level},
                                  {"file", relative},
                                  {"record",
                                   {{"player_name", "Runner " + name},
                                    {"level", level},
                                    {"rating", 120},
                                    {"file_name", name},
                                    {"skin_number", 7},
                                    {"rope_number", 1},
                                    {"number_of_frames", 600},
                                    {"time", 0},
                                    {"elo_rating", 1250}}}});
    }
    std::ofstream(folder / "seed_runs.json") << manifest.dump();
    return folder / "seed_runs.json";
  }
};

TEST_F(GhostSeedTest, AFreshServerGetsEveryRunAndRecordOnceAndKeepsItsOwnRuns) {
  // The explicit length 7 keeps the zero byte inside the data; built from the bare literal, the
  // string would end after two bytes and the download check would not cover binary content.
  std::filesystem::path manifest = WriteSeed({{2, "R_seedaaaaa1", std::string("\x13\x37\0run2", 7)},
                                              {7, "R_seedbbbbb2", "run of level 7"}});
  std::string error;
  // Taken before seeding as a lower bound: the manifest says time 0, so a record at or after this
  // moment got its time when it was stored.
  auto before = std::time(nullptr);
  ASSERT_EQ(server::SeedGhostRuns(*_server, manifest, &error), 2) << error;

  nlohmann::json record = Stored("replays/level2/R_seedaaaaa1");
  EXPECT_EQ(record["player_name"], "Runner R_seedaaaaa1");
  EXPECT_EQ(record["elo_rating"], 1250);
  EXPECT_GE(record["time"].get<std::int64_t>(), before);  // stored now, like an upload
  EXPECT_EQ(Stored("replays/level7/R_seedbbbbb2")["skin_number"], 7);
  // Any player downloads the files as they were.
  Player player = SignIn();
  EXPECT_EQ(Call("GET", "/files/replays/R_seedaaaaa1", {}, player.token).body,
            std::string("\x13\x37\0run2", 7));
  EXPECT_EQ(Call("GET", "/files/replays/R_seedbbbbb2", {}, player.token).body, "run of level 7");

  // A second start, or a world with runs of its own, is left as it is.
  EXPECT_EQ(server::SeedGhostRuns(*_server, manifest, &error), 0) << error;
  TempDir other;
  MoveToFreshStore(other.path());
  Restart();
  ASSERT_EQ(
      Put("/db/replays/level3/R_ownrun0001.json", {{"player_name", "Own"}}, Operator()).status,
      200);
  // One run under level 3 is enough to keep out the whole seed, although the manifest only has
  // levels 2 and 7.
  EXPECT_EQ(server::SeedGhostRuns(*_server, manifest, &error), 0) << error;
  EXPECT_TRUE(Stored("replays/level2").is_null());
  EXPECT_EQ(Call("GET", "/files/replays/R_seedaaaaa1", {}, SignIn().token).status, 404);
}

TEST_F(GhostSeedTest, ABrokenManifestStoresNothingAndSaysWhy) {
  struct Case {
    const char* what;
    // Edits the manifest's single entry in place, through a reference into the parsed JSON.
    std::function<void(nlohmann::json& entry)> spoil;
    bool remove_file = false;
  };
  const std::vector<Case> cases = {
      {"a file outside the folder", [](auto& e) { e["file"] = "../level2/R_seedaaaaa1.dat"; }},
      {"an absolute file", [](auto& e) { e["file"] = "/etc/R_seedaaaaa1.dat"; }},
      {"a record of another file", [](auto& e) { e["record"]["file_name"] = "R_otherrun01"; }},
      {"a record of another level", [](auto& e) { e["record"]["level"] = 3; }},
      {"no record", [](auto& e) { e.erase("record"); }},
      {"no runner's name", [](auto& e) { e["record"].erase("player_name"); }},
      {"a level below 1", [](auto& e) { e["level"] = 0; }},
      {"a missing file", [](auto&) {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Writes both the manifest and the run file anew, so each case starts from a valid seed with
    // only its own fault.
    std::filesystem::path manifest = WriteSeed({{2, "R_seedaaaaa1", "run"}});
    nlohmann::json j = nlohmann::json::parse(std::ifstream(manifest));
    c.spoil(j["runs"][0]);
    std::ofstream(manifest) << j.dump();
    if (c.remove_file) std::filesystem::remove(manifest.parent_path() / "level2/R_seedaaaaa1.dat");
    // Declared inside the loop so that a message left by an earlier case cannot satisfy the check
    // below.
    std::string error;
    EXPECT_EQ(server::SeedGhostRuns(*_server, manifest, &error), -1);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(Stored("replays").is_null());
  }
  std::string error;
  // Valid JSON whose "runs" is a number instead of an array, so the refusal concerns the shape and
  // not the syntax.
  std::ofstream(_dir / "junk.json") << "{\"runs\": 5}";
  EXPECT_EQ(server::SeedGhostRuns(*_server, _dir / "junk.json", &error), -1);
  EXPECT_NE(error.find("not a seed manifest"), std::string::npos) << error;
}

// The program as an operator starts a community server: the game's seed on an empty one, and
// nothing added to one that holds runs.
TEST(GhostSeedProgram, VantrelServerSeedsAnEmptyServerOnce) {
  TempDir dir;
  // A server that starts properly keeps running, so timeout interrupts it after 3 seconds and its
  // output can be read. Port 0 lets the system pick a free port.
  std::string start = "timeout -s INT 3 " + ProgramPath("vantrel-server") + " --port 0 --data " +
                      (dir / "data").string() + " --seed-ghosts";
  CommandResult first = RunCommand(start);
  EXPECT_NE(first.output.find("stored "), std::string::npos) << first.output;
  EXPECT_NE(first.output.find(" ghost runs"), std::string::npos) << first.output;
  // The same command on the same data folder, which now holds the first start's runs.
  CommandResult again = RunCommand(start);
  EXPECT_NE(again.output.find("holds runs already"), std::string::npos) << again.output;
  // No timeout here, because the program is expected to exit by itself with code 1; the separate
  // data folder keeps the earlier runs out of the way.
  CommandResult missing =
      RunCommand(ProgramPath("vantrel-server") + " --port 0 --data " + (dir / "other").string() +
                 " --seed-ghosts --seed-manifest " + (dir / "none.json").string());
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.output.find("the ghost runs were not stored"), std::string::npos)
      << missing.output;
}

}  // namespace
}  // namespace vantrel::testing
