#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "economy/loot_box_data.h"
#include "economy/ropes_data.h"
#include "menus/main_menu_script.h"
#include "menus/ui_script.h"
#include "platform/game_object.h"
#include "platform/input/input.h"
#include "platform/preference_store.h"
#include "platform/ui/text.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"
#include "support/headless_game.h"
#include "support/temp_dir.h"

namespace vantrel::testing {
namespace {

using State = LootBoxData::LootBoxState;
using Type = LootBoxData::LootBoxType;

// A player's tap on what the menu shows under that name or text.
void Tap(HeadlessGame& game, const std::string& name) {
  std::string why;
  auto target = ui_view::FindTapTarget(game.app(), name, &why);
  ASSERT_TRUE(target) << why;
  game.app().input().Queue(InputEvent::Finger(InputEvent::Type::FingerDown, 1, target->center));
  game.Frames(1);
  game.app().input().Queue(InputEvent::Finger(InputEvent::Type::FingerUp, 1, target->center));
  game.Frames(30);
}

std::string TextOf(HeadlessGame& game, const std::string& path) {
  GameObject* o = game.app().scenes().Find(path);
  if (!o) throw std::runtime_error("no object " + path);
  return o->GetComponent<Text>()->text;
}

bool Shown(HeadlessGame& game, const std::string& path) {
  GameObject* o = game.app().scenes().Find(path);
  return o && o->ActiveInHierarchy();
}

// The game-wide message box's text while it is open, else "".
std::string Message(HeadlessGame& game) {
  GameObject* box = game.game_data().game_object().Find("Canvas/DialogBox");
  if (!box || !box->active_self()) return "";
  return game.game_data()
      .game_object()
      .Find("Canvas/DialogBox/Box/Text")
      ->GetComponent<Text>()
      ->text;
}

// A returning player in league 1 with chests already won into the slots.
void Returning(HeadlessGame& game) {
  PreferenceStore& prefs = game.app().prefs();
  prefs.SetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 1);
  prefs.SetInt(PrefKeys::CHANGED_NAME, 1);
  prefs.SetInt(PrefKeys::FINISHED_TUTORIAL, 1);
  prefs.SetInt(PrefKeys::MENU_TUTORIAL_STATE, 3);
}

void PutChest(PreferenceStore& prefs, int slot, Type type, State state) {
  LootBoxData::SetLootBoxType(prefs, slot, type);
  LootBoxData::SetLootBoxState(prefs, slot, state);
}

const std::string DIALOG = "SubMenus/UnlockChest/Board/";
const std::string OPENED = "SubMenus/ChestOpened/Board/";

TEST(ChestSlots, AWonChestUnlocksOnTheServerClockAndOpensIntoTheWallet) {
  HeadlessGame::Options options;
  options.backend = "embedded";
  HeadlessGame game(options);
  Returning(game);
  PreferenceStore& prefs = game.app().prefs();
  LootBoxData::GetNewLootBox(prefs, 0);  // the first chest won is wooden
  game.Frames(40);
  GameData& g = game.game_data();
  ASSERT_TRUE(game.FramesUntil([&g] { return g.ServerTime() != 0; }, 20.0)) << "no server clock";
  EXPECT_TRUE(Shown(game, "Panels/PlayPanel/LootBoxes/MenuLootBox0/Locked"));

  Tap(game, "MenuLootBox0");
  ASSERT_TRUE(Shown(game, "SubMenus/UnlockChest"));
  EXPECT_EQ(TextOf(game, DIALOG + "ChestType"), "Wooden Chest");
  EXPECT_EQ(TextOf(game, DIALOG + "Content/Contains/CoinsText"), "200-220");
  EXPECT_EQ(TextOf(game, DIALOG + "Content/Contains/CardsText"), "x5");
  EXPECT_EQ(TextOf(game, DIALOG + "ActionButtons/UnlockNow/CostText"), "1");
  EXPECT_FALSE(Shown(game, DIALOG + "ActionButtons/UnlockTime"));

  Tap(game, "Start unlock");
  EXPECT_EQ(LootBoxData::GetLootBoxState(prefs, 0), State::Unlocking);
  std::int32_t started = LootBoxData::GetLootUnlockStartTime(prefs, 0);
  EXPECT_LE(std::abs(started - g.ServerTime()), 2) << "the timer starts on the server's clock";
  EXPECT_FALSE(Shown(game, "SubMenus/UnlockChest"));

  // While it runs the dialog shows the time left instead of the start button.
  Tap(game, "MenuLootBox0");
  EXPECT_TRUE(Shown(game, DIALOG + "ActionButtons/UnlockTime"));
  EXPECT_FALSE(Shown(game, DIALOG + "ActionButtons/StartUnlockButton"));
  Tap(game, "Close");
  EXPECT_FALSE(Shown(game, "SubMenus/UnlockChest"));

  ASSERT_TRUE(game.FramesUntil(
      [&] { return LootBoxData::GetLootBoxState(prefs, 0) == State::Unlocked; }, 15.0));
  EXPECT_EQ(TextOf(game, "Panels/PlayPanel/LootBoxes/MenuLootBox0/Locked/State"), "Open!");

  int money = prefs.GetInt(PrefKeys::MONEY, 0);
  int gems = prefs.GetInt(PrefKeys::GEMS, 0);
  int tokens = RopesData::RopeTokens(prefs, 0);
  Tap(game, "MenuLootBox0");
  ASSERT_TRUE(Shown(game, "SubMenus/ChestOpened"));
  EXPECT_EQ(LootBoxData::GetLootBoxState(prefs, 0), State::Empty);
  int coins_won = prefs.GetInt(PrefKeys::MONEY, 0) - money;
  int gems_won = prefs.GetInt(PrefKeys::GEMS, 0) - gems;
  EXPECT_GE(coins_won, 200);
  EXPECT_LE(coins_won, 220);
  EXPECT_GE(gems_won, 2);
  EXPECT_LE(gems_won, 3);
  EXPECT_EQ(RopesData::RopeTokens(prefs, 0), tokens + 5);
  EXPECT_EQ(TextOf(game, OPENED + "Coins/Text"), "+" + std::to_string(coins_won));
  EXPECT_EQ(TextOf(game, OPENED + "Gems/Text"), "+" + std::to_string(gems_won));
  EXPECT_EQ(TextOf(game, OPENED + "CardsText"), RopesData::RopeName(0) + " x5");

  // The emptied slot pays nothing more however often it is tapped.
  Tap(game, "Collect");
  Tap(game, "MenuLootBox0");
  EXPECT_EQ(prefs.GetInt(PrefKeys::MONEY, 0), money + coins_won);
  EXPECT_FALSE(Shown(game, "SubMenus/ChestOpened"));
  EXPECT_TRUE(Shown(game, "Panels/PlayPanel/LootBoxes/MenuLootBox0/Empty"));
}

TEST(ChestSlots, AStartedUnlockSurvivesARestartAndEndsOnTheServerClock) {
  TempDir dir;
  HeadlessGame::Options options;
  options.data_dir = dir.path();
  options.backend = "embedded";
  std::int32_t started = 0;
  {
    HeadlessGame game(options);
    Returning(game);
    LootBoxData::GetNewLootBox(game.app().prefs(), 1);
    game.Frames(40);
    GameData& g = game.game_data();
    ASSERT_TRUE(game.FramesUntil([&g] { return g.ServerTime() != 0; }, 20.0));
    Tap(game, "MenuLootBox1");
    Tap(game, "Start unlock");
    started = LootBoxData::GetLootUnlockStartTime(game.app().prefs(), 1);
    ASSERT_NE(started, 0);
  }
  // The game quit at once; the next start still knows when the timer began.
  HeadlessGame game(options);
  PreferenceStore& prefs = game.app().prefs();
  EXPECT_EQ(LootBoxData::GetLootBoxState(prefs, 1), State::Unlocking);
  EXPECT_EQ(LootBoxData::GetLootUnlockStartTime(prefs, 1), started);
  ASSERT_TRUE(game.FramesUntil(
      [&] { return LootBoxData::GetLootBoxState(prefs, 1) == State::Unlocked; }, 20.0));
  EXPECT_GE(game.game_data().ServerTime(), started + 5) << "ready only when the server says so";
}

TEST(ChestSlots, OpeningNowPaysTheGemsOfTheTimeLeftOnce) {
  HeadlessGame game;
  Returning(game);
  PreferenceStore& prefs = game.app().prefs();
  PutChest(prefs, 2, Type::Silver, State::Locked);
  prefs.SetInt(PrefKeys::GEMS, 30);
  game.Frames(40);

  Tap(game, "MenuLootBox2");
  EXPECT_EQ(TextOf(game, DIALOG + "ChestType"), "Silver Chest");
  EXPECT_EQ(TextOf(game, DIALOG + "ActionButtons/UnlockNow/CostText"), "23");
  EXPECT_EQ(TextOf(game, DIALOG + "ActionButtons/StartUnlockButton/UnlockTimeText"), "3H");
  Tap(game, "Open now");
  EXPECT_EQ(LootBoxData::GetLootBoxState(prefs, 2), State::Empty);
  EXPECT_EQ(prefs.GetInt(PrefKeys::GEMS, 0), 30 - 23) << "a silver chest holds no gems";
  EXPECT_TRUE(Shown(game, "SubMenus/ChestOpened"));
  EXPECT_FALSE(Shown(game, OPENED + "Gems"));
  EXPECT_FALSE(Shown(game, "SubMenus/UnlockChest"));

  // Too few gems: nothing is paid and the chest stays.
  Tap(game, "Collect");
  PutChest(prefs, 1, Type::Gold, State::Locked);
  game.Frames(2);
  Tap(game, "MenuLootBox1");
  int money = prefs.GetInt(PrefKeys::MONEY, 0);
  Tap(game, "Open now");
  Tap(game, "Open now");
  EXPECT_EQ(prefs.GetInt(PrefKeys::GEMS, 0), 7);
  EXPECT_EQ(prefs.GetInt(PrefKeys::MONEY, 0), money);
  EXPECT_EQ(LootBoxData::GetLootBoxState(prefs, 1), State::Locked);
  EXPECT_TRUE(Shown(game, "SubMenus/UnlockChest"));
  EXPECT_FALSE(Shown(game, "SubMenus/ChestOpened"));
}

TEST(ChestSlots, AnUnlockIsRefusedWhileAnotherRunsOrWithoutTheServerClock) {
  HeadlessGame game;  // offline: no server clock
  Returning(game);
  PreferenceStore& prefs = game.app().prefs();
  PutChest(prefs, 0, Type::Gold, State::Locked);
  game.Frames(40);

  Tap(game, "MenuLootBox0");
  Tap(game, "Start unlock");
  EXPECT_EQ(Message(game), "Network connection problem");
  EXPECT_EQ(LootBoxData::GetLootBoxState(prefs, 0), State::Locked);
  game.game_data().DialogBoxButton();

  PutChest(prefs, 3, Type::Silver, State::Unlocking);
  LootBoxData::SetLootUnlockStartTime(prefs, 3, 1000);
  game.Frames(2);
  Tap(game, "Start unlock");
  EXPECT_EQ(Message(game), "Already unlocking another chest");
  EXPECT_EQ(LootBoxData::GetLootBoxState(prefs, 0), State::Locked);
  EXPECT_EQ(LootBoxData::GetLootBoxState(prefs, 3), State::Unlocking)
      << "without the server clock a running timer never completes";
}

}  // namespace
}  // namespace vantrel::testing
