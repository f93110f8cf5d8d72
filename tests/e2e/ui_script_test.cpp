// The game driven by an interface script, as tests, tools and bug reports drive it.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "build_paths.h"
#include "support/command.h"
#include "support/temp_dir.h"

namespace vantrel::testing {
namespace {

// The temporary stream is destroyed at the end of its statement, so the text is flushed and the
// file closed before the path goes to the game. A second call with the same dir replaces the
// earlier script, which lets one test run the game twice on one store.
std::string WriteScript(const TempDir& dir, const std::string& text) {
  std::string path = (dir / "script.txt").string();
  std::ofstream(path) << text;
  return path;
}

nlohmann::json ReadJson(const std::string& path) {
  std::ifstream in(path);
  // With exceptions off, a missing or malformed file gives a discarded value. Looking up a key in
  // that value then throws a type error, so a dump that was not written still fails the test.
  return nlohmann::json::parse(in, nullptr, false);
}

// A returning player's store (terms accepted, named, tutorial over) with these keys besides, as
// `vantrel-tool prefs set` writes it; the tool's exit code.
int ReturningPlayer(const TempDir& dir, const std::string& keys) {
  // The keys go into the shell command unquoted, as KEY=VALUE pairs parted by spaces, so a value
  // must not hold a space itself.
  return RunCommand(ProgramPath("vantrel-tool") + " prefs set --data-dir " + dir.path().string() +
                    " PrivacyPolicyAgreedV4=1 ChangedName=1 FinishedTutorial=1 " + keys)
      .code;
}

// A run that hangs is killed after 120 seconds and gives a nonzero code, so callers check the code
// before they read files the script should have written. The extra options are joined straight
// onto the script's path and must begin with a space.
CommandResult Game(const TempDir& dir, const std::string& script, const std::string& more = "") {
  return RunCommand("timeout 120 " + ProgramPath("vantrel") + " --headless --data-dir " +
                    dir.path().string() + " --ui-script " + WriteScript(dir, script) + more);
}

// Distinct colours in a picture: a drawn menu has many, an undrawn screen one.
int Colours(SDL_Surface* shot) {
  // Converting first gives four bytes per pixel whatever format the picture was loaded in, so a
  // whole pixel can be compared as one 32-bit number.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
  std::vector<std::uint32_t> seen;
  for (int y = 0; y < rgba->h; y += 7) {
    // The pitch counts bytes while the pointer steps in 32-bit pixels, hence the division by 4.
    // Every seventh pixel of every seventh row is sampled: a 1280x720 picture gives 183 x 103 =
    // 18849 samples.
    const auto* row = static_cast<const std::uint32_t*>(rgba->pixels) + y * rgba->pitch / 4;
    for (int x = 0; x < rgba->w; x += 7)
      seen.push_back(row[x]);
  }
  SDL_FreeSurface(rgba);
  // std::unique drops only neighbouring duplicates, so equal colours must be brought together by
  // sorting first.
  std::sort(seen.begin(), seen.end());
  return static_cast<int>(std::unique(seen.begin(), seen.end()) - seen.begin());
}

// A new player's first minute: the terms, the name, the settings, all by name; drawn every
// frame or not, the script's screenshot shows the menu.
TEST(UiScriptRun, ANewPlayerAcceptsTheTermsAndTheScriptSeesTheMenu) {
  for (const char* drawing : {"", " --no-draw"}) {
    SCOPED_TRACE(drawing);
    // Each pass needs its own directory: the first pass stores the accepted terms and settings,
    // and with those the second would no longer begin as a new player.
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
                               "quit\n",
                           drawing);
    ASSERT_EQ(r.code, 0) << r.output;
    nlohmann::json menu = ReadJson(d + "/menu.json");
    EXPECT_EQ(menu["scene"], "MainMenuScene");
    // The whole list is compared, so the name dialog closed earlier in the script must be gone and
    // the settings must be the one popup open.
    EXPECT_EQ(menu["popups"], nlohmann::json::array({"SettingsMenu"}));
    EXPECT_EQ(menu["panel"], "PlayPanel");
    // The loop checks nothing when no entry carries the label, so the flag is what makes a missing
    // switch fail. The script tapped it while it read ON, hence the search for OFF.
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
    // Closing the dialog with the guest name kept still sets this key to 1.
    EXPECT_EQ(prefs["ChangedName"], 1);
    // This dump was taken after the Escape key and a short wait, so the empty list shows that the
    // key closed the settings.
    EXPECT_EQ(ReadJson(d + "/closed.json")["popups"], nlohmann::json::array());
    SDL_Surface* shot = IMG_Load((d + "/menu.png").c_str());
    ASSERT_TRUE(shot) << IMG_GetError();
    // The count is of sampled pixels only. The same bound holds for the pass with --no-draw, where
    // the screenshot itself has to produce a drawn picture.
    EXPECT_GT(Colours(shot), 100) << "the menu is drawn in the picture";
    SDL_FreeSurface(shot);
  }
}

// A player of league 7 founds a team from the teams tab by typing its name and description,
// then finds it on the battle side as its leader.
TEST(UiScriptRun, ATeamIsFoundedByTypingItsNameAndItsLeaderMayLookForABattle) {
  TempDir dir;
  std::string d = dir.path().string();
  ASSERT_EQ(ReturningPlayer(dir, "MenuTutorialState=3 League=7 Gems=80"), 0);
  // The waits are checks too: a wait-for whose time runs out ends the game with code 4, so the
  // check of the exit code fails. That is how the new team's row and the FIND BATTLE button are
  // verified, with no dump of the screen.
  CommandResult r = Game(dir,
                         "tap TeamButton\n"
                         "tap RANKING\n"
                         "wait-for CREATE TEAM 20   # once the ranking is read\n"
                         "tap CREATE TEAM\n"
                         "tap TeamNameInputField\n"
                         "type Rope Riders\n"
                         "tap TeamDescriptionInputField\n"
                         "type We swing every night\n"
                         "tap CreateButton\n"
                         "wait 180   # the team is made and the dialog closes\n"
                         "wait-for Rope Riders 20   # its row in the ranking\n"
                         "tap BATTLE\n"
                         "wait-for FIND BATTLE 20\n"
                         "prefs " +
                             d + "/prefs.json\n");
  ASSERT_EQ(r.code, 0) << r.output;
  nlohmann::json prefs = ReadJson(d + "/prefs.json");
  // The fallback is the very value that is refused, so a store without the key fails as well as
  // one that names no team.
  EXPECT_NE(prefs.value("Team", "No Team"), "No Team");
  // The store began with 80 gems, and 80 - 50 = 30. Paying twice or not at all would give another
  // figure.
  EXPECT_EQ(prefs.value("Gems", 0), 30) << "a team costs 50 gems";
}

// A time trial chosen in the menus, played by an input file, and the menu after it: the script
// goes on there.
TEST(UiScriptRun, ARaceStartedInTheMenusPlaysTheInputFileAndTheScriptGoesOnInTheMenu) {
  TempDir dir;
  std::string d = dir.path().string();
  ASSERT_EQ(ReturningPlayer(dir, "League=2"), 0);
  std::string input = std::string(VANTREL_SOURCE_DIR) + "/tests/race/inputs/level2.txt";
  // The first dump must fall inside the race, after the fade and before the finish. The long
  // wait-for then spans the rest of the race, and the later wait gives the menu time to settle
  // before the second dump and the prefs are written.
  CommandResult r = Game(dir,
                         "tap LEVELS\n"
                         "tap Level2\n"
                         "tap RACE!\n"
                         "wait 120   # the menu fades out, the race comes in\n"
                         "dump " +
                             d +
                             "/race.json\n"
                             "wait-for Tribal Sands 120   # back on the tab it left\n"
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
  // The store was prepared without Money or SecondsPlayed, so what is found here comes from the
  // run, and a missing key reads as 0 and fails.
  EXPECT_GT(prefs.value("Money", 0), 0) << "the coins of the run: " << prefs.dump();
  EXPECT_GT(prefs.value("SecondsPlayed", 0), 10) << "the race time of the run";
}

// Buying by script: coins for gems, a rope upgrade and a skin, each on disk when the game ends;
// a second run without the gems is refused and pointed at the shop, and pays nothing.
TEST(UiScriptRun, PurchasesAreKeptAndAPurchaseWithoutTheGemsIsRefused) {
  TempDir dir;
  std::string d = dir.path().string();
  ASSERT_EQ(ReturningPlayer(dir, "League=2 Rope0Tokens=5"), 0);
  // The order matters: the coins bought first pay for the upgrade, and the skin takes the gems
  // that are left. No Gems or Money key is prepared, so the expected sums rest on the balance a
  // store without them starts with.
  CommandResult r = Game(dir,
                         "tap ShopButton\n"
                         "tap buy_coins1\n"
                         "tap BuyButton   # 300 gems for 4000 coins\n"
                         "tap RopesButton\n"
                         "tap Fisherman’s Rope\n"
                         "tap Upgrade   # 5 tokens and 100 coins\n"
                         "wait 180   # the celebration's show, to its end\n"
                         "tap UpgradeRopePanel   # back to the ropes\n"
                         "tap Skins\n"
                         "tap Skin7\n"
                         "tap BuyButton   # 200 gems\n"
                         "wait 30\n",
                         " --no-draw --backend offline");
  ASSERT_EQ(r.code, 0) << r.output;
  // The store is read by a separate program after the game has ended, so the values must have
  // reached the disk and not just the game's memory.
  CommandResult dump = RunCommand(ProgramPath("vantrel-tool") + " prefs dump --data-dir " + d);
  ASSERT_EQ(dump.code, 0) << dump.output;
  nlohmann::json prefs = nlohmann::json::parse(dump.output, nullptr, false);
  // 4000 coins bought less 100 for the upgrade leave 3900. The fallback of -1 tells a missing key
  // from a stored 0, which matters for the gems and tokens expected to be 0.
  EXPECT_EQ(prefs.value("Money", -1), 3900) << prefs.dump();
  EXPECT_EQ(prefs.value("Gems", -1), 0);
  EXPECT_EQ(prefs.value("Rope0Level", -1), 2);
  EXPECT_EQ(prefs.value("Rope0Tokens", -1), 0);
  EXPECT_EQ(prefs.value("Skin7", -1), 1);
  EXPECT_EQ(prefs.value("CurrentSkin", -1), 7);

  // The same directory is used again, so this run starts from the 3900 coins and 0 gems the first
  // one left.
  r = Game(dir,
           "tap ShopButton\n"
           "tap buy_coins1\n"
           "tap BuyButton\n"
           "wait-for Go to the shop 2\n"
           "tap Go to the shop\n"
           "dump " +
               d + "/shop.json\n",
           " --no-draw --backend offline");
  ASSERT_EQ(r.code, 0) << r.output;
  nlohmann::json shop = ReadJson(d + "/shop.json");
  EXPECT_EQ(shop["panel"], "ShopPanel");
  EXPECT_TRUE(shop["popups"].empty()) << shop["popups"].dump();
  dump = RunCommand(ProgramPath("vantrel-tool") + " prefs dump --data-dir " + d);
  nlohmann::json after = nlohmann::json::parse(dump.output, nullptr, false);
  // Both balances equal those after the first run, so the refused purchase neither took gems nor
  // gave coins.
  EXPECT_EQ(after.value("Money", -1), 3900);
  EXPECT_EQ(after.value("Gems", -1), 0);
}

// A ready chest opened by script: its cards turn one tap at a time, a dump reads them, and the
// wallet holds the loot once.
TEST(UiScriptRun, AChestOpensCardByCardAndIsPaidOnce) {
  TempDir dir;
  std::string d = dir.path().string();
  ASSERT_EQ(ReturningPlayer(
                dir, "MenuTutorialState=3 Money=100 LootBox2State=Unlocked LootBox2Type=Silver"),
            0);
  // Each tap on the panel moves the chest on by one stage: coins, tokens, the two together, then
  // out to the menu. The waits let a stage finish before the next tap or dump.
  CommandResult r = Game(dir,
                         "wait-for PLAY\n"
                         "tap MenuLootBox2\n"
                         "wait 20\n"
                         "dump " +
                             d +
                             "/stage.json\n"
                             "tap LootPanel   # the coins\n"
                             "wait 60\n"
                             "dump " +
                             d +
                             "/coins.json\n"
                             "tap LootPanel   # the rope's tokens\n"
                             "wait 60\n"
                             "tap LootPanel   # both side by side\n"
                             "wait 30\n"
                             "tap LootPanel\n"
                             "wait-for PLAY\n"
                             "wait 120\n"
                             "dump " +
                             d +
                             "/menu.json\n"
                             "prefs " +
                             d + "/prefs.json\n",
                         " --no-draw --backend offline");
  ASSERT_EQ(r.code, 0) << r.output;
  // An object without text adds an empty string, so the searches below match a label only when it
  // is equal as a whole.
  auto texts = [](const nlohmann::json& dump) {
    std::vector<std::string> out;
    for (const auto& o : dump["visible"])
      out.push_back(o.value("text", ""));
    return out;
  };
  nlohmann::json stage = ReadJson(d + "/stage.json");
  EXPECT_EQ(stage["panel"], "LootPanel");
  std::vector<std::string> shown = texts(stage);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Silver Chest"), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "2"), shown.end()) << "cards left: coins, rope";
  nlohmann::json prefs = ReadJson(d + "/prefs.json");
  // The loot is random within a range, so it is worked out from the stored total: 310 coins would
  // mean 210 from the chest. Paid twice it would come to at least 400 and break the upper bound.
  int coins = prefs.value("Money", 0) - 100;
  EXPECT_GE(coins, 200);
  EXPECT_LE(coins, 220);
  EXPECT_EQ(prefs["LootBox2State"], "Empty");
  shown = texts(ReadJson(d + "/coins.json"));
  // With 210 coins paid, the card must read exactly "210", and the menu dumped later must show
  // "310".
  EXPECT_NE(std::find(shown.begin(), shown.end(), std::to_string(coins)), shown.end())
      << "the coin card shows what was paid";
  nlohmann::json menu = ReadJson(d + "/menu.json");
  EXPECT_EQ(menu["panel"], "PlayPanel");
  shown = texts(menu);
  EXPECT_NE(std::find(shown.begin(), shown.end(), std::to_string(100 + coins)), shown.end())
      << "the wallet ends on the stored amount";
}

// Code 2 stands for a script that cannot be read, code 4 for a step whose target is not found. The
// output has to name the culprit as well: the line number, counted from 1, or the name looked for.
TEST(UiScriptRun, FailuresSayWhatWentWrongWithTheirOwnExitCodes) {
  struct Case {
    const char* script;
    int code;
    const char* said;
  };
  for (const Case& c :
       {Case{"wait 2\njump 3\n", 2, "line 2"}, Case{"wait-for NoSuchThing 0.5\n", 4, "NoSuchThing"},
        Case{"wait 5\ntap NoSuchButton\n", 4, "NoSuchButton"}}) {
    // A fresh store for each case keeps one failed run from affecting the next.
    TempDir dir;
    CommandResult r = Game(dir, c.script);
    EXPECT_EQ(r.code, c.code) << c.script << r.output;
    EXPECT_NE(r.output.find(c.said), std::string::npos) << c.script << r.output;
  }
}

}  // namespace
}  // namespace vantrel::testing
