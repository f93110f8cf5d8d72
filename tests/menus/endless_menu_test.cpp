// The endless tab: the maps open, locked by prestige or for sale, buying one, and racing one.
#include <gtest/gtest.h>

#include <string>

#include "economy/gameplay_data.h"
#include "menus/endless_script.h"
#include "menus/ui_script.h"
#include "platform/game_object.h"
#include "platform/preference_store.h"
#include "platform/scene_manager.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"
#include "support/headless_game.h"
#include "support/temp_dir.h"

namespace vantrel::testing {
namespace {

// Sends the press and the release one frame apart, then waits 30 frames for what the tap opens, 32
// in all. If the name cannot be found, the reason is printed with the failure.
void Tap(HeadlessGame& game, const std::string& name) {
  std::string why;
  auto target = ui_view::FindTapTarget(game.app(), name, &why);
  ASSERT_TRUE(target) << why;
  for (auto type : {InputEvent::Type::FingerDown, InputEvent::Type::FingerUp}) {
    game.app().input().Queue(InputEvent::Finger(type, 1, target->center));
    game.Frames(1);
  }
  game.Frames(30);
}

// Names of the open popups, taken from the dump of the user interface; an empty list means that no
// dialog is open.
std::vector<std::string> Popups(HeadlessGame& game) {
  return ui_view::Dump(game.app())["popups"].get<std::vector<std::string>>();
}

// A returning player with `coins` and prestige level `prestige`, on the endless tab.
void OnEndlessTab(HeadlessGame& game, int coins, int prestige) {
  PreferenceStore& prefs = game.app().prefs();
  prefs.SetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 1);
  prefs.SetInt(PrefKeys::CHANGED_NAME, 1);
  prefs.SetInt(PrefKeys::FINISHED_TUTORIAL, 1);
  prefs.SetInt(PrefKeys::MONEY, coins);
  prefs.SetInt(PrefKeys::PRESTIGE, prestige);
  // The preferences above are written first, so the menu's first frames already see the coins and
  // the prestige level.
  game.Frames(40);
  Tap(game, "TimeTrialButton");
  ASSERT_EQ(ui_view::Dump(game.app())["panel"], "TimeTrialPanel");
}

// Throws for a map without an entry, since the returned reference cannot express "none".
GameObject& Entry(HeadlessGame& game, int map) {
  GameObject* o = game.app().scenes().Find(
      "Panels/TimeTrialPanel/Endless/ScrollView/Content/EndlessLevel" + std::to_string(map));
  if (!o) throw std::runtime_error("no entry for map " + std::to_string(map));
  return *o;
}

// Looks at the child's own flag, whatever its parents' state, and gives false for a missing child.
bool Shown(GameObject& entry, const char* child) {
  GameObject* o = entry.Find(child);
  return o && o->active_self();
}

// Gives an empty string when the child or its Text is missing, so a comparison with a real label
// fails without a crash.
std::string TextOf(GameObject& entry, const char* child) {
  GameObject* o = entry.Find(child);
  auto* t = o ? o->GetComponent<Text>() : nullptr;
  return t ? t->text : "";
}

// Prestige 1 with 500 coins puts all three kinds of entry into one list: map 1 open, map 2 for
// sale, maps 3 and 4 locked.
TEST(EndlessMenu, EachMapIsOpenLockedByPrestigeOrForSale) {
  HeadlessGame game;
  OnEndlessTab(game, 500, 1);
  struct Row {
    int map;
    bool locked, for_sale;
    std::string words;  // the name, or the lock's text
  };
  const Row rows[] = {
      {1, false, false, "Earth"},
      {2, false, true, "Moon"},  // prestige 1 reaches it: offered for its coins
      {3, true, false, "Reach Prestige Level 8 to unlock"},
      {4, true, false, "Reach Prestige Level 11 to unlock"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.map);
    GameObject& e = Entry(game, r.map);
    EXPECT_EQ(Shown(e, "Lock"), r.locked);
    EXPECT_EQ(Shown(e, "BuyLevel"), r.for_sale);
    EXPECT_EQ(Shown(e, "LevelName"), !r.locked);
    // A locked entry hides its name and shows the condition instead, so the expected words are
    // read from a different child.
    EXPECT_EQ(TextOf(e, r.locked ? "LockText" : "LevelName"), r.words);
    auto* picture = e.Find("Image")->GetComponent<UIImage>();
    EXPECT_EQ(picture->color.b > 0.6f && picture->color.r < 0.2f, r.locked) << "the locked tint";
  }
  EXPECT_EQ(TextOf(Entry(game, 2), "BuyLevel/MoneyText"),
            GameData::IntToString(GameplayData::EndlessLevelPrice[2], true));
}

// Map 2 costs 10000 coins. The 9000 at first fall short by 1000; with 12500 the purchase leaves
// 2500, and that amount must still be there after the race starts and after a restart.
TEST(EndlessMenu, AMapIsBoughtOnceWithEnoughCoinsAndStaysBought) {
  TempDir data;
  {
    HeadlessGame game(data.path());
    OnEndlessTab(game, 9000, 1);
    PreferenceStore& prefs = game.app().prefs();
    Tap(game, "EndlessLevel2");
    ASSERT_EQ(Popups(game), std::vector<std::string>{"BuyEndlessMap"});
    GameObject* name = game.app().scenes().Find("SubMenus/BuyEndlessMap/Board/Map/LevelName");
    EXPECT_EQ(name->GetComponent<Text>()->text, "Moon");
    // Too few coins: nothing changes and the dialog stays.
    Tap(game, "Buy");
    EXPECT_EQ(prefs.GetInt(PrefKeys::MONEY, 0), 9000);
    EXPECT_EQ(prefs.GetInt(PrefKeys::HasEndlessLevel(2), 0), 0);
    EXPECT_EQ(Popups(game), std::vector<std::string>{"BuyEndlessMap"});
    prefs.SetInt(PrefKeys::MONEY, 12500);
    // The same dialog is used again: the refused purchase left it open, and the new balance is
    // read at this tap.
    Tap(game, "Buy");
    EXPECT_EQ(prefs.GetInt(PrefKeys::MONEY, 0), 2500);
    EXPECT_EQ(prefs.GetInt(PrefKeys::HasEndlessLevel(2), 0), 1);
    EXPECT_TRUE(Popups(game).empty());
    EXPECT_FALSE(Shown(Entry(game, 2), "BuyLevel")) << "the list shows it bought";
    // Bought, it races: the rope choice, then the run on the Moon.
    Tap(game, "EndlessLevel2");
    EXPECT_EQ(ui_view::Dump(game.app())["panel"], "RopesPanel");
    EXPECT_EQ(prefs.GetInt(PrefKeys::MONEY, 0), 2500) << "paid once";
    Tap(game, "RACE!");
    EXPECT_EQ(game.game_data()._game_mode, GameData::GameMode::InfinityRun);
    EXPECT_EQ(game.game_data()._level, 2);
  }
  // The first game has been destroyed at the end of its scope, so this one reads the purchase back
  // from the shared folder.
  HeadlessGame again(data.path());
  again.Frames(5);
  EXPECT_EQ(again.app().prefs().GetInt(PrefKeys::HasEndlessLevel(2), 0), 1);
  EXPECT_EQ(again.app().prefs().GetInt(PrefKeys::MONEY, 0), 2500);
}

// Fifty million coins rule out the price as the reason; at prestige 0 it is the lock that has to
// stop the tap.
TEST(EndlessMenu, ALockedMapOpensNothingAndCostsNothing) {
  HeadlessGame game;
  OnEndlessTab(game, 50'000'000, 0);
  // Taken once the tab is open, so what the menu stored on the way does not count. Comparing the
  // whole store catches a change to whichever preference it may be.
  auto before = game.app().prefs().ToJson();
  Tap(game, "EndlessLevel3");
  EXPECT_TRUE(Popups(game).empty());
  EXPECT_EQ(ui_view::Dump(game.app())["panel"], "TimeTrialPanel");
  EXPECT_EQ(game.app().prefs().ToJson(), before);
}

}  // namespace
}  // namespace vantrel::testing
