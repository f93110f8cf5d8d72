// The programs as a player or operator runs them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "build_paths.h"
#include "platform/image/image.h"
#include "shell/nickname_list.h"
#include "support/command.h"
#include "support/png_tools.h"
#include "support/temp_dir.h"
#include "support/test_backend.h"

namespace vantrel::testing {
namespace {

using Result = CommandResult;
Result Sh(const std::string& command) {
  return RunCommand(command);
}
std::string Bin(const char* name) {
  return ProgramPath(name);
}

// Reads the preferences through the tool in a separate process, so the tests compare what really
// reached the data folder. Output that is not JSON makes the parse throw, which fails the test.
nlohmann::json Dump(const TempDir& dir) {
  Result r = Sh(Bin("vantrel-tool") + " prefs dump --data-dir " + dir.path().string());
  EXPECT_EQ(r.code, 0) << r.output;
  return nlohmann::json::parse(r.output);
}

TEST(HeadlessRun, AFreshDataFolderHoldsExactlyTheFirstRunValues) {
  TempDir dir;
  Result r = Sh(Bin("vantrel") + " --headless --data-dir " + dir.path().string() + " --frames 30");
  ASSERT_EQ(r.code, 0) << r.output;
  nlohmann::json prefs = Dump(dir);
  ASSERT_TRUE(prefs["PlayerName"].is_string());
  // The name is checked by itself and then removed, since it may be any of the default names and
  // the comparison at the end needs fixed values.
  EXPECT_TRUE(NicknameList::IsDefaultName(prefs["PlayerName"].get<std::string>()));
  prefs.erase("PlayerName");
  // Once the server clock has answered, the first play's time is noted and the day's mission
  // starts at no wins.
  if (prefs.contains("FirstTimeRecorded")) {
    int first = prefs["FirstTimeRecorded"].get<int>();
    EXPECT_GT(first, 86400);
    // Whole division turns seconds into a day number: 172800 / 86400 is 2. The fallbacks 0 and -1
    // differ from the expected values, so a missing key fails instead of passing unnoticed.
    EXPECT_EQ(prefs.value("MissionDay", 0), first / 86400);
    EXPECT_EQ(prefs.value("MissionState", -1), 0);
    EXPECT_EQ(prefs.value("GotMissionPrize", -1), 0);
    for (const char* key : {"FirstTimeRecorded", "MissionDay", "MissionState", "GotMissionPrize"})
      prefs.erase(key);
  }
  // The new player is in the tutorial race by then, which counts the first game started.
  EXPECT_EQ(prefs, nlohmann::json::parse(R"({"CurrentSkin": 10, "Gems": 500, "LevelOpen6": 0,
                                             "Money": 0, "Skin1": 1, "Skin10": 1,
                                             "StartedGameProgress": 1})"));
}

TEST(HeadlessRun, AnOldSaveIsConvertedOnce) {
  TempDir dir;
  std::string d = " --data-dir " + dir.path().string();
  ASSERT_EQ(Sh(Bin("vantrel-tool") + " prefs set" + d +
               " Diamonds=7 Rope1=1 Rope2=1 Rope3=1 Rope4=1 Money=5 PlayerName=Ann LevelOpen6=1")
                .code,
            0);
  // The second start meets the save the first one already converted, and the same numbers must
  // still hold. Were the amounts added again, Money would grow beyond 5 + 32110000.
  for (int start = 0; start < 2; ++start) {
    ASSERT_EQ(Sh(Bin("vantrel") + " --headless --frames 10" + d).code, 0);
    nlohmann::json prefs = Dump(dir);
    // Ten gems for each of the 7 old diamonds.
    EXPECT_EQ(prefs["Gems"], 70);
    EXPECT_EQ(prefs["Money"], 5 + 32110000);
    EXPECT_EQ(prefs["Rope0Tokens"], 1 + 4400);
    EXPECT_EQ(prefs["Rope5Tokens"], 4400);
    EXPECT_EQ(prefs["PlayerName"], "Ann");
    // Set to 1 in the old save, yet expected at 0, the same value a fresh data folder gets.
    EXPECT_EQ(prefs["LevelOpen6"], 0);
    for (const char* gone : {"Diamonds", "Rope1", "Rope2", "Rope3", "Rope4", "Rope6Tokens"}) {
      EXPECT_FALSE(prefs.contains(gone)) << gone;
    }
  }
}

TEST(HeadlessRun, WithoutADisplayTheGameSaysHowToRunHeadless) {
  TempDir dir;
  // The driver variable is cleared along with the two display variables, because a driver forced
  // through it, such as SDL's dummy one, could start without a display and hide the message.
  Result r = Sh("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + Bin("vantrel") +
                " --data-dir " + dir.path().string() + " --frames 5");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.output.find("no display"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
}

TEST(HeadlessRun, ToolSetsDeletesAndRefusesBadInput) {
  TempDir dir;
  std::string d = " --data-dir " + dir.path().string();
  // The text decides the stored type: 12 and -3 become numbers, while x12 and the empty value stay
  // strings.
  ASSERT_EQ(Sh(Bin("vantrel-tool") + " prefs set" + d + " A=12 B=x12 C=-3 D=").code, 0);
  EXPECT_EQ(Dump(dir), nlohmann::json::parse(R"({"A": 12, "B": "x12", "C": -3, "D": ""})"));
  ASSERT_EQ(Sh(Bin("vantrel-tool") + " prefs delete" + d + " A C").code, 0);
  EXPECT_EQ(Dump(dir), nlohmann::json::parse(R"({"B": "x12", "D": ""})"));
  EXPECT_NE(Sh(Bin("vantrel-tool") + " prefs set" + d + " novalue").code, 0);
  // Dumping a folder that does not exist is an error, not an empty set of preferences, so a
  // mistyped path is noticed.
  EXPECT_NE(Sh(Bin("vantrel-tool") + " prefs dump --data-dir " + (dir / "missing").string()).code,
            0);
  EXPECT_NE(Sh(Bin("vantrel") + " --headless --frames 1 --setting nosuch=1" + d).code, 0);
}

TEST(HeadlessRun, TheRenderTestSceneWritesAScreenshotWithEveryKindOfDrawing) {
  TempDir dir;
  std::string shot = (dir / "out.png").string();
  CommandResult r =
      RunCommand(ProgramPath("vantrel") + " --headless --scene RenderTest --frames 30 --data-dir " +
                 dir.path().string() + " --screenshot " + shot);
  ASSERT_EQ(r.code, 0) << r.output;
  Image shot_image = ReadShotSized(shot, 1280, 720);
  // A picture full of things, not one colour.
  EXPECT_GT(GridColours(shot_image), 300u);
}

TEST(HeadlessRun, AnUnknownSceneOrAnUnwritableScreenshotIsAnError) {
  TempDir dir;
  std::string d = " --headless --frames 2 --data-dir " + dir.path().string();
  CommandResult r = RunCommand(ProgramPath("vantrel") + d + " --scene Nowhere");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.output.find("no scene 'Nowhere'"), std::string::npos) << r.output;
  r = RunCommand(ProgramPath("vantrel") + d + " --screenshot " +
                 (dir / "no/such/dir/x.png").string());
  // The code is 1 here and 2 for the unknown scene: the options were valid, and the failure came
  // from writing the result.
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.output.find("was not written"), std::string::npos) << r.output;
}

TEST(HeadlessRun, ABadOptionNamesItselfAndItsAllowedValues) {
  TempDir dir;
  struct Case {
    const char* options;
    const char* named;    // the option the message names
    const char* allowed;  // what it says is allowed
  };
  // The level cases cover a value below the range, text that is no number, and
  // 99999999999999999999, which does not fit in 64 bits and must get the same answer instead of
  // wrapping round to some valid level.
  for (Case c :
       {Case{"--level -1", "--level", "0 to 99999"}, Case{"--level abc", "--level", "0 to 99999"},
        Case{"--level 99999999999999999999", "--level", "0 to 99999"},
        Case{"--frames 0", "--frames", "from 1 to"}, Case{"--size 10x10", "--size", "WIDTHxHEIGHT"},
        Case{"--backend nowhere", "--backend", "embedded, offline"}}) {
    SCOPED_TRACE(c.options);
    CommandResult r = RunCommand(ProgramPath("vantrel") + " --headless --data-dir " +
                                 dir.path().string() + " " + c.options);
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_NE(r.output.find(c.named), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.allowed), std::string::npos) << r.output;
    EXPECT_LT(r.output.size(), 400u) << "short, without a number hundreds of digits long";
  }
}

// The window version under a virtual X display, its sound captured by SDL's disk audio driver:
// the picture matches the headless one's size and is as busy, and the music is really mixed.
TEST(WindowRun, TheRenderTestSceneDrawsInAWindowAndPlaysItsMusic) {
  if (RunCommand("command -v xvfb-run").code != 0) GTEST_SKIP() << "xvfb-run is not installed";
  TempDir dir;
  std::string shot = (dir / "window.png").string();
  std::string sound = (dir / "sound.raw").string();
  // SDL's disk driver writes the mixed sound to a file, so no sound device is needed. The -a
  // option lets xvfb-run pick a free display number, and timeout ends a hung window with a
  // non-zero code, which the next check catches.
  CommandResult r =
      RunCommand("SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + sound +
                 " timeout 60 xvfb-run -a -s '-screen 0 1280x720x24' " + ProgramPath("vantrel") +
                 " --scene RenderTest --frames 90 --data-dir " + dir.path().string() +
                 " --screenshot " + shot);
  ASSERT_EQ(r.code, 0) << r.output;
  ReadShotSized(shot, 1280, 720);
  std::ifstream in(sound, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  // At 44100 frames a second and four bytes a frame, a second takes 176400 bytes. The check also
  // keeps n above zero for the division further down.
  ASSERT_GT(bytes.size(), 44100u) << "at least a quarter of a second of 16-bit stereo";
  // Summed as a double because one loud sample squared is already near a billion, and a few of
  // those would overflow an int.
  double sum = 0;
  const auto* samples = reinterpret_cast<const std::int16_t*>(bytes.data());
  // Two bytes make a sample. Left and right are counted alike, as only the overall loudness
  // matters.
  std::size_t n = bytes.size() / 2;
  for (std::size_t i = 0; i < n; ++i)
    sum += static_cast<double>(samples[i]) * samples[i];
  // The root of the mean square: silence gives 0, and a signal that swings steadily between 300
  // and -300 gives exactly 300.
  EXPECT_GT(std::sqrt(sum / n), 300.0) << "the music is heard, not silence";
}

// A scripted race of level 2, headless at 4:3: the picture is the race, not an empty screen.
TEST(HeadlessRun, AScriptedRaceWritesAScreenshotOfTheRace) {
  TempDir dir;
  std::string shot = (dir / "race.png").string();
  std::string script = std::string(VANTREL_SOURCE_DIR) + "/tests/race/inputs/level2.txt";
  CommandResult r = RunCommand(
      ProgramPath("vantrel") + " --headless --size 1024x768 --mode TimeTrial --level 2 --input " +
      script + " --race-steps 300 --data-dir " + dir.path().string() + " --screenshot " + shot);
  ASSERT_EQ(r.code, 0) << r.output;
  Image shot_image = ReadShotSized(shot, 1024, 768);
  EXPECT_GT(GridColours(shot_image), 200u) << "sky, walls, background, racer and controls";
  // The camera keeps the racer near the middle: some of its orange face is there.
  int orange = 0;
  // Only the middle half each way is searched, columns 256 to 767 and rows 192 to 575 of this
  // picture, so orange near the borders cannot stand in for the racer.
  for (int y = shot_image.height / 4; y < shot_image.height * 3 / 4; ++y) {
    for (int x = shot_image.width / 4; x < shot_image.width * 3 / 4; ++x) {
      const std::uint8_t* p = shot_image.pixel(x, y);
      // Strong red, middling green and little blue: (240, 130, 40) counts, while white and a
      // yellow such as (255, 220, 0) fail on green.
      if (p[0] > 220 && p[1] > 90 && p[1] < 170 && p[2] < 90) ++orange;
    }
  }
  EXPECT_GT(orange, 40);
}

// The online modes started from the command line: a challenge race stores its run under today's
// challenge, a team battle race without a battle races alone; neither waits for a field that
// never comes.
TEST(HeadlessRun, ChallengeAndTeamBattleRacesFromTheCommandLineFinishOnTheServer) {
  // Both modes use this one server, so the users read after the loop hold what either race stored.
  // The data folder, in contrast, is new for each mode.
  TestBackend backend;
  std::string script = std::string(VANTREL_SOURCE_DIR) + "/tests/race/inputs/level2.txt";
  for (const char* mode : {"ChallengeFriends", "TeamBattle"}) {
    TempDir dir;
    std::string state = (dir / "state.json").string();
    // The timeout turns a race that waits for opponents without end into a non-zero exit code.
    // Drawing is switched off, as only the state file and the server's records are examined.
    CommandResult r = RunCommand("timeout 120 " + ProgramPath("vantrel") +
                                 " --headless --no-draw --touch-to-continue --mode " + mode +
                                 " --level 2 --input " + script + " --backend " + backend.url() +
                                 " --data-dir " + dir.path().string() + " --state-out " + state);
    ASSERT_EQ(r.code, 0) << mode << ": " << r.output;
    std::ifstream in(state);
    nlohmann::json end = nlohmann::json::parse(in, nullptr, false);
    EXPECT_EQ(end.value("mode", ""), mode);
    EXPECT_TRUE(end.value("game_ended", false)) << mode << ": " << end.dump();
  }
  nlohmann::json users = backend.Get("users");
  int stored = 0;
  for (const auto& [uid, node] : users.items()) {
    for (const auto& [key, record] : node.items()) {
      // rfind with position 0 can match only at the start, so this skips the keys that do not
      // begin with the prefix.
      if (key.rfind("daily_challenge_", 0) != 0) continue;
      ++stored;
      EXPECT_GT(record.value("seconds", 0.0), 10.0);
      // The key ends in the number of whole days since 1970, so the time 864000 would give
      // daily_challenge_10.
      EXPECT_EQ(key, "daily_challenge_" + std::to_string(std::time(nullptr) / 86400));
    }
  }
  // Exactly one record from two races: the challenge race stores its run, and the team battle race
  // leaves none under such a key.
  EXPECT_EQ(stored, 1) << users.dump();
}

}  // namespace
}  // namespace vantrel::testing
