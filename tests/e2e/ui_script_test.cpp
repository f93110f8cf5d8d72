// The game driven by an interface script, as tests, tools and bug reports drive it.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "build_paths.h"
#include "support/command.h"
#include "support/temp_dir.h"

namespace vantrel::testing {
namespace {

std::string WriteScript(const TempDir& dir, const std::string& text) {
  std::string path = (dir / "script.txt").string();
  std::ofstream(path) << text;
  return path;
}

nlohmann::json ReadJson(const std::string& path) {
  std::ifstream in(path);
  return nlohmann::json::parse(in, nullptr, false);
}

CommandResult Game(const TempDir& dir, const std::string& script, const std::string& more = "") {
  return RunCommand("timeout 120 " + ProgramPath("vantrel") + " --headless --data-dir " +
                    dir.path().string() + " --ui-script " + WriteScript(dir, script) + more);
}

// A new player's first minute: the terms, the name, the settings, all by name.
TEST(UiScriptRun, ANewPlayerAcceptsTheTermsAndTheScriptSeesTheMenu) {
  TempDir dir;
  std::string d = dir.path().string();
  CommandResult r = Game(dir,
                         "wait-for Pause   # a new player starts in the tutorial; leave it\n"
                         "tap Pause\n"
                         "wait-for Exit\n"
                         "tap Exit\n"
                         "wait-for Leave\n"
                         "tap Leave\n"
                         "wait-for Agree\n"
                         "tap Agree\n"
                         "wait-for ChangeNameMenu\n"
                         "tap Close   # keep the guest name\n"
                         "wait-for PLAY\n"
                         "tap SettingsButton\n"
                         "wait-for Sound: ON\n"
                         "tap Sound: ON\n"
                         "wait-for Sound: OFF 2\n"
                         "dump " +
                             d +
                             "/menu.json\n"
                             "prefs " +
                             d +
                             "/prefs.json\n"
                             "screenshot " +
                             d +
                             "/menu.png\n"
                             "key Escape\n"
                             "wait 10\n"
                             "dump " +
                             d +
                             "/closed.json\n"
                             "quit\n");
  ASSERT_EQ(r.code, 0) << r.output;
  nlohmann::json menu = ReadJson(d + "/menu.json");
  EXPECT_EQ(menu["scene"], "MainMenuScene");
  EXPECT_EQ(menu["popups"], nlohmann::json::array({"SettingsMenu"}));
  EXPECT_EQ(menu["panel"], "PlayPanel");
  bool saw_sound = false;
  for (const auto& o : menu["visible"]) {
    if (o.value("text", "") != "Sound: OFF") continue;
    saw_sound = true;
    EXPECT_EQ(o["rect"].size(), 4u);
    EXPECT_GT(o["rect"][2].get<int>(), 0);
  }
  EXPECT_TRUE(saw_sound);
  nlohmann::json prefs = ReadJson(d + "/prefs.json");
  EXPECT_EQ(prefs["Sound"], 0);
  EXPECT_EQ(prefs["ChangedName"], 1);
  EXPECT_EQ(ReadJson(d + "/closed.json")["popups"], nlohmann::json::array());
  SDL_Surface* shot = IMG_Load((d + "/menu.png").c_str());
  ASSERT_TRUE(shot) << IMG_GetError();
  SDL_FreeSurface(shot);
}

// A time trial chosen in the menus, played by an input file, and the menu after it: the script
// goes on there.
TEST(UiScriptRun, ARaceStartedInTheMenusPlaysTheInputFileAndTheScriptGoesOnInTheMenu) {
  TempDir dir;
  std::string d = dir.path().string();
  ASSERT_EQ(RunCommand(ProgramPath("vantrel-tool") + " prefs set --data-dir " + d +
                       " PrivacyPolicyAgreedV4=1 ChangedName=1 FinishedTutorial=1 League=2")
                .code,
            0);
  std::string input = std::string(VANTREL_SOURCE_DIR) + "/tests/race/inputs/level2.txt";
  CommandResult r = Game(dir,
                         "tap Level 2\n"
                         "tap RACE!\n"
                         "wait 120   # the menu fades out, the race comes in\n"
                         "dump " +
                             d +
                             "/race.json\n"
                             "wait-for PLAY 120\n"
                             "wait 300   # the league bar and the chest\n"
                             "dump " +
                             d +
                             "/menu.json\n"
                             "prefs " +
                             d + "/prefs.json\n",
                         " --no-draw --backend offline --touch-to-continue --input " + input);
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(ReadJson(d + "/race.json")["scene"], "MainScene");
  EXPECT_EQ(ReadJson(d + "/menu.json")["scene"], "MainMenuScene");
  nlohmann::json prefs = ReadJson(d + "/prefs.json");
  EXPECT_GT(prefs.value("Money", 0), 0) << "the coins of the run: " << prefs.dump();
  EXPECT_GT(prefs.value("SecondsPlayed", 0), 10) << "the race time of the run";
}

TEST(UiScriptRun, FailuresSayWhatWentWrongWithTheirOwnExitCodes) {
  struct Case {
    const char* script;
    int code;
    const char* said;
  };
  for (const Case& c :
       {Case{"wait 2\njump 3\n", 2, "line 2"}, Case{"wait-for NoSuchThing 0.5\n", 4, "NoSuchThing"},
        Case{"wait 5\ntap NoSuchButton\n", 4, "NoSuchButton"}}) {
    TempDir dir;
    CommandResult r = Game(dir, c.script);
    EXPECT_EQ(r.code, c.code) << c.script << r.output;
    EXPECT_NE(r.output.find(c.said), std::string::npos) << c.script << r.output;
  }
}

}  // namespace
}  // namespace vantrel::testing
