// vantrel-tool replay info: a run as JSON, and a clean refusal of what the game would refuse.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "replays/player_name_filter.h"
#include "replays/replay_bytes.h"
#include "support/command.h"
#include "support/temp_dir.h"

namespace vantrel::testing {
namespace {

// Runs the replay info command of vantrel-tool on files built byte by byte and reads its output
// back as JSON. A readable file must give exit code 0 and the stored values, a refused one exit
// code 1 and an error entry that is still valid JSON.
CommandResult Info(const std::string& args) {
  return RunCommand(ProgramPath("vantrel-tool") + " replay info " + args);
}

TEST(ReplayInfoTool, PrintsTheHeaderAndTheFramesWithTheShownName) {
  TempDir dir;
  std::string_view name = PlayerNameFilter::BLOCKED_PLAYER_NAME;
  Bytes b = Head(2, 20, 3.5f);
  // The name is one length byte followed by its characters. Only a frame with the POINTS flag is
  // followed by a count and points, so the first frame has neither.
  b.U8({static_cast<int>(name.size())}).Raw(name);
  Tail(b).Frame(0.1f, -2, 350, FACING | WALKING).Frame(1, 2, 5, ROPE | POINTS).U8({2}).Points(2);
  WriteFile(dir / "run.dat", b.s);

  CommandResult r = Info((dir / "run.dat").string());
  ASSERT_EQ(r.code, 0) << r.output;
  auto j = nlohmann::json::parse(r.output);
  EXPECT_EQ(j["magic"], 0x1337C0DE);
  EXPECT_EQ(j["version"], 5);
  EXPECT_EQ(j["player_name"], name);
  EXPECT_EQ(j["shown_name"], "Vizozi");
  EXPECT_EQ(j["rope_number"], 3);
  EXPECT_EQ(j["skin_number"], 7);
  EXPECT_EQ(j["hand_number"], 2);
  EXPECT_EQ(j["rating"], 420);
  EXPECT_EQ(j["elo_rating"], 1555);
  EXPECT_EQ(j["number_of_frames"], 2);
  EXPECT_EQ(j["frame_rate"], 20);
  EXPECT_EQ(j["replay_time"], 3.5);
  ASSERT_EQ(j["frames"].size(), 2u);
  // Comparing the whole object also catches an extra or a missing key. The 0.1 has to equal the
  // double 0.1, so the stored float must be printed in its short form; widened, it would read
  // 0.10000000149.
  EXPECT_EQ(j["frames"][0],
            nlohmann::json::parse(R"({"x": 0.1, "y": -2.0, "rotation": 350.0, "scale": 1.0,
                "walking": true, "flying": false, "rope": false, "rope_points": []})"));
  // Without the FACING flag the scale is -1.
  EXPECT_EQ(j["frames"][1]["scale"], -1.0);
  EXPECT_EQ(j["frames"][1]["rope"], true);
  EXPECT_EQ(j["frames"][1]["rope_points"], nlohmann::json::parse("[[1.0, -1.0], [2.0, -2.0]]"));

  CommandResult header = Info("--no-frames " + (dir / "run.dat").string());
  ASSERT_EQ(header.code, 0) << header.output;
  auto h = nlohmann::json::parse(header.output);
  EXPECT_FALSE(h.contains("frames"));
  EXPECT_EQ(h["number_of_frames"], 2);
}

TEST(ReplayInfoTool, RefusedFilesPrintAnErrorAndExitWithOne) {
  TempDir dir;
  WriteFile(dir / "v4.dat", Head(1, 20, 1, 0x1337C0DE, 4).s);
  for (std::string file : {"v4.dat", "missing.dat"}) {
    CommandResult r = Info((dir / file).string());
    EXPECT_EQ(r.code, 1) << r.output;
    auto j = nlohmann::json::parse(r.output);
    ASSERT_TRUE(j.contains("error")) << r.output;
    EXPECT_FALSE(j["error"].get<std::string>().empty());
  }
}

}  // namespace
}  // namespace vantrel::testing
