/*
 * Plays the chest part of the menus in a headless game: simulated taps and key presses go in, and
 * stored preferences, scene visibility and label texts are compared with what a player should get.
 * A test usually writes preferences first, runs frames so that the menu takes them up, then acts
 * and runs more frames before it looks. Chests pass through Locked, Unlocking, Unlocked and Empty,
 * and opening one hands over to the card stage. Timers follow the server's clock, so tests that
 * need one choose the embedded backend and wait until ServerTime() stops being 0; the rest run
 * offline.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "economy/free_chests.h"
#include "economy/loot_box_data.h"
#include "economy/ropes_data.h"
#include "menus/free_chests_script.h"
#include "menus/loot_menu_script.h"
#include "menus/main_menu_script.h"
#include "menus/menu_navigation.h"
#include "menus/token_card_script.h"
#include "menus/ui_script.h"
#include "online/server_data.h"
#include "platform/game_object.h"
#include "platform/input/input.h"
#include "platform/preference_store.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"
#include "support/headless_game.h"
#include "support/temp_dir.h"

namespace vantrel::testing {
namespace {

using State = LootBoxData::LootBoxState;
using Type = LootBoxData::LootBoxType;

// Press and release at a point, then `settle` frames.
void TapPoint(HeadlessGame& game, Vec2 at, int settle) {
  // Press and release are queued in separate frames, so the game sees the finger down before it
  // sees it lifted.
  game.app().input().Queue(InputEvent::Finger(InputEvent::Type::FingerDown, 1, at));
  game.Frames(1);
  game.app().input().Queue(InputEvent::Finger(InputEvent::Type::FingerUp, 1, at));
  game.Frames(settle);
}

// `taps` taps, a few frames apart, on what the menu shows under that name or text, then half a
// second for what they open.
void Tap(HeadlessGame& game, const std::string& name, int taps = 1, int settle = 30) {
  // The target is looked up once, before the first tap, so later taps hit the same point even if
  // the first one has changed the screen. With the defaults a tap takes 1 + 2 + 30 = 33 frames. A
  // failed ASSERT here leaves this helper and marks the test as failed, but the calling test runs
  // on.
  std::string why;
  auto target = ui_view::FindTapTarget(game.app(), name, &why);
  ASSERT_TRUE(target) << why;
  for (int i = 0; i < taps; ++i)
    TapPoint(game, target->center, 2);
  game.Frames(settle);
}

// Two quick taps on the same point, as an impatient player makes them.
void DoubleTap(HeadlessGame& game, const std::string& name) {
  // Two taps of 3 frames each, so the second arrives long before the half second of settling has
  // run.
  Tap(game, name, 2);
}

// A tap at once, without waiting for the stage's animations.
void QuickTap(HeadlessGame& game, const std::string& name) {
  // With no settling, 3 frames pass in all: one for the press and two after the release.
  Tap(game, name, 1, 0);
}

// Throws on an unknown path, so that a renamed object fails the test with its path instead of
// comparing as an empty text. The object must carry a Text component.
std::string TextOf(HeadlessGame& game, const std::string& path) {
  GameObject* o = game.app().scenes().Find(path);
  if (!o) throw std::runtime_error("no object " + path);
  return o->GetComponent<Text>()->text;
}

// Asks for the active state in the hierarchy, not the object's own flag, so a child of a closed
// panel is not shown. A path that finds no object gives false too.
bool Shown(HeadlessGame& game, const std::string& path) {
  GameObject* o = game.app().scenes().Find(path);
  return o && o->ActiveInHierarchy();
}

// The game-wide message box's text while it is open, else "".
std::string Message(HeadlessGame& game) {
  // The box hangs under the game data's own object, so it is searched from there and not through
  // the scene lookup the other helpers use.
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
  // Callers write these before they first run frames, so the menu starts with the first-run steps
  // behind it. Tutorial state 3 is the one in which no pointing hand is shown; the tutorial test
  // sets it back to 0.
  PreferenceStore& prefs = game.app().prefs();
  prefs.SetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 1);
  prefs.SetInt(PrefKeys::CHANGED_NAME, 1);
  prefs.SetInt(PrefKeys::FINISHED_TUTORIAL, 1);
  prefs.SetInt(PrefKeys::MENU_TUTORIAL_STATE, 3);
}

// Sets the type and state but no start time. A test that puts in a chest already Unlocking has to
// store the start of its timer itself.
void PutChest(PreferenceStore& prefs, int slot, Type type, State state) {
  LootBoxData::SetLootBoxType(prefs, slot, type);
  LootBoxData::SetLootBoxState(prefs, slot, state);
}

// Both prefixes end in a slash, so a child's path is simply appended, as in STAGE + "ChestName".
const std::string DIALOG = "SubMenus/UnlockChest/Board/";
const std::string STAGE = "Panels/LootPanel/";

// Reads the screen's static pointer anew on each call and throws when it is null, which gtest
// reports as a failure of the test.
LootMenuScript& Loot() {
  if (!LootMenuScript::_loot_panel) throw std::runtime_error("no chest opening screen");
  return *LootMenuScript::_loot_panel;
}

// Taps the opening screen until it is back on the Arena tab.
void TapThroughCards(HeadlessGame& game) {
  // The limit of 20 keeps a stuck stage from looping forever; the check after the loop then
  // reports it. A wooden chest needs five steps: Coins, Gems, Common1, ShowAllCards and End.
  for (int i = 0; i < 20 && Loot()._current_loot_step != LootMenuScript::LootStep::End; ++i) {
    Tap(game, "LootPanel");
    game.Frames(100);  // any announcement ends
  }
  ASSERT_EQ(Loot()._current_loot_step, LootMenuScript::LootStep::End);
  game.Frames(60);
}

// Follows one wooden chest through its whole life: locked, unlocking, unlocked, opened and empty.
// The amounts the dialog promises are later compared with what reaches the wallet.
TEST(ChestSlots, AWonChestUnlocksOnTheServerClockAndOpensIntoTheWallet) {
  HeadlessGame::Options options;
  options.backend = "embedded";
  HeadlessGame game(options);
  Returning(game);
  PreferenceStore& prefs = game.app().prefs();
  LootBoxData::GetNewLootBox(prefs, 0);  // the first chest won is wooden
  game.Frames(40);
  GameData& g = game.game_data();
  // A server time of 0 means that the clock is not known yet, and starting an unlock needs it.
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
  // Two seconds of slack, because the server's clock moves on between the tap and this reading.
  std::int32_t started = LootBoxData::GetLootUnlockStartTime(prefs, 0);
  EXPECT_LE(std::abs(started - g.ServerTime()), 2) << "the timer starts on the server's clock";
  EXPECT_FALSE(Shown(game, "SubMenus/UnlockChest"));

  // While it runs the dialog shows the time left instead of the start button. (A wooden chest
  // takes seconds: on a loaded machine they may have passed already, so its timer starts anew.)
  LootBoxData::SetLootUnlockStartTime(prefs, 0, g.ServerTime());
  Tap(game, "MenuLootBox0");
  EXPECT_TRUE(Shown(game, DIALOG + "ActionButtons/UnlockTime"));
  EXPECT_FALSE(Shown(game, DIALOG + "ActionButtons/StartUnlockButton"));
  Tap(game, "Close");
  EXPECT_FALSE(Shown(game, "SubMenus/UnlockChest"));

  ASSERT_TRUE(game.FramesUntil(
      [&] { return LootBoxData::GetLootBoxState(prefs, 0) == State::Unlocked; }, 15.0));
  EXPECT_EQ(TextOf(game, "Panels/PlayPanel/LootBoxes/MenuLootBox0/Locked/State"), "Open!");

  // Balances are taken just before the opening, so the winnings can be measured as differences.
  int money = prefs.GetInt(PrefKeys::MONEY, 0);
  int gems = prefs.GetInt(PrefKeys::GEMS, 0);
  int tokens = RopesData::RopeTokens(prefs, 0);
  Tap(game, "MenuLootBox0");
  ASSERT_TRUE(Shown(game, "Panels/LootPanel"));
  EXPECT_EQ(LootBoxData::GetLootBoxState(prefs, 0), State::Empty);
  // Measured as soon as the stage appears and before a card is turned, since the loot is paid on
  // opening. The bounds are those of the dialog: 200 to 220 coins and 5 rope tokens.
  int coins_won = prefs.GetInt(PrefKeys::MONEY, 0) - money;
  int gems_won = prefs.GetInt(PrefKeys::GEMS, 0) - gems;
  EXPECT_GE(coins_won, 200);
  EXPECT_LE(coins_won, 220);
  EXPECT_GE(gems_won, 2);
  EXPECT_LE(gems_won, 3);
  EXPECT_EQ(RopesData::RopeTokens(prefs, 0), tokens + 5);
  EXPECT_EQ(TextOf(game, STAGE + "ChestName"), "Wooden Chest");

  // The emptied slot pays nothing more however often it is tapped.
  TapThroughCards(game);
  Tap(game, "MenuLootBox0");
  EXPECT_EQ(prefs.GetInt(PrefKeys::MONEY, 0), money + coins_won);
  EXPECT_FALSE(Shown(game, "Panels/LootPanel"));
  EXPECT_TRUE(Shown(game, "Panels/PlayPanel/LootBoxes/MenuLootBox0/Empty"));
}

// Runs two games one after the other on the same data folder. The inner scope destroys the first
// before the second is built, and the folder, declared before both, outlives them.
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
    // Zero would mean that no start was stored, and two zeros would compare equal after the
    // restart.
    ASSERT_NE(started, 0);
  }
  // The game quit at once; the next start still knows when the timer began.
  HeadlessGame game(options);
  PreferenceStore& prefs = game.app().prefs();
  // Both values are read before this game is asked to run frames, so they show what was loaded
  // from the folder and not what the menu made of it.
  EXPECT_EQ(LootBoxData::GetLootBoxState(prefs, 1), State::Unlocking);
  EXPECT_EQ(LootBoxData::GetLootUnlockStartTime(prefs, 1), started);
  ASSERT_TRUE(game.FramesUntil(
      [&] { return LootBoxData::GetLootBoxState(prefs, 1) == State::Unlocked; }, 20.0));
  EXPECT_GE(game.game_data().ServerTime(), started + 5) << "ready only when the server says so";
}

// Needs no server clock, since paying gems skips the timer. The numbers are chosen to cover both
// outcomes: 30 gems less 23 for the silver chest leaves 7, too few for the gold chest's 60.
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
  DoubleTap(game, "Open now");  // the second tap lands on the opening screen: no second payment
  EXPECT_EQ(LootBoxData::GetLootBoxState(prefs, 2), State::Empty);
  EXPECT_EQ(prefs.GetInt(PrefKeys::GEMS, 0), 30 - 23) << "a silver chest holds no gems";
  EXPECT_TRUE(Shown(game, "Panels/LootPanel"));
  EXPECT_FALSE(Shown(game, "SubMenus/UnlockChest"));

  // Too few gems: nothing is paid and the chest stays.
  TapThroughCards(game);
  PutChest(prefs, 1, Type::Gold, State::Locked);
  // The slot was filled behind the menu's back, so it gets two frames to notice before it is
  // tapped.
  game.Frames(2);
  Tap(game, "MenuLootBox1");
  // Read after the silver chest has paid out, so a difference later could come from the gold chest
  // alone.
  int money = prefs.GetInt(PrefKeys::MONEY, 0);
  Tap(game, "Open now");
  // The second tap can find its button because the refusal leaves the dialog open, and a repeated
  // refusal must cost nothing either.
  Tap(game, "Open now");
  EXPECT_EQ(prefs.GetInt(PrefKeys::GEMS, 0), 7);
  EXPECT_EQ(prefs.GetInt(PrefKeys::MONEY, 0), money);
  EXPECT_EQ(LootBoxData::GetLootBoxState(prefs, 1), State::Locked);
  EXPECT_TRUE(Shown(game, "SubMenus/UnlockChest"));
  EXPECT_FALSE(Shown(game, "Panels/LootPanel"));
}

// Provokes both refusals from the same open dialog of slot 0. The second message appears although
// the clock is still missing, so a running unlock is noticed before the missing clock is.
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
  // Calls the message box's button handler directly, so the next attempt has to put up its own
  // message.
  game.game_data().DialogBoxButton();

  PutChest(prefs, 3, Type::Silver, State::Unlocking);
  // A start at 1000 lies decades back, so with a known clock this timer would long be over. That
  // the chest stays Unlocking is down to the missing clock.
  LootBoxData::SetLootUnlockStartTime(prefs, 3, 1000);
  game.Frames(2);
  Tap(game, "Start unlock");
  EXPECT_EQ(Message(game), "Already unlocking another chest");
  EXPECT_EQ(LootBoxData::GetLootBoxState(prefs, 0), State::Locked);
  EXPECT_EQ(LootBoxData::GetLootBoxState(prefs, 3), State::Unlocking)
      << "without the server clock a running timer never completes";
}

// The key is held for one frame and released in the next, like a finger tap; three more frames let
// the selection move.
void PressKey(HeadlessGame& game, Key key) {
  game.app().input().Queue(InputEvent::KeyDown(key));
  game.Frames(1);
  game.app().input().Queue(InputEvent::KeyUp(key));
  game.Frames(3);
}

using Step = LootMenuScript::LootStep;

// Checks the step logic alone, on box data filled by hand and without starting a game.
TEST(ChestOpening, TheStepsSkipWhatAChestDoesNotHold) {
  struct Case {
    const char* what;
    int coins, gems, common1, common2, rare, legendary;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"everything",
       1,
       1,
       1,
       1,
       1,
       1,
       {Step::Coins, Step::Gems, Step::Common1, Step::Common2, Step::Rare, Step::Legendary,
        Step::ShowAllCards, Step::End}},
      {"no gems, no second card, no legendary",
       200,
       0,
       5,
       0,
       1,
       0,
       {Step::Coins, Step::Common1, Step::Rare, Step::ShowAllCards, Step::End}},
      {"an empty chest (outside the leagues)", 0, 0, 0, 0, 0, 0, {Step::ShowAllCards, Step::End}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LootBoxData box;
    box.coins = c.coins;
    box.gems = c.gems;
    box._common_cards1 = c.common1;
    box._common_cards2 = c.common2;
    box._rare_cards = c.rare;
    box._legendary_cards = c.legendary;
    std::vector<Step> steps;
    // Starts at Start and feeds each result back in until End comes, so the recorded list holds
    // End but not Start.
    for (Step s = Step::Start; s != Step::End;) {
      s = LootMenuScript::NextLootStep(s, box);
      steps.push_back(s);
    }
    EXPECT_EQ(steps, c.steps);
    // ShowAllCards and End are steps without a card of their own, hence the 2. The full chest has
    // 8 steps and 6 cards, the second case 5 and 3, the empty one 2 and 0.
    EXPECT_EQ(LootMenuScript::CalculateNumberOfCards(box), static_cast<int>(c.steps.size()) - 2);
  }
}

// Feeds the big card of the stage directly through InitCard, without a chest. One view is reused
// for all cases, so a picture left over from the case before would be caught.
TEST(ChestOpening, ACardShowsItsAmountAndARopeCardTheFrameOfItsRopesClass) {
  HeadlessGame game;
  game.Frames(2);
  const std::string card = STAGE + "TokenCard/";
  auto* view = game.app().scenes().Find(card)->GetComponent<TokenCardScript>();
  using Token = TokenCardScript::TokenType;
  struct Case {
    Token type;
    int subtype, count;
    const char* shown;  // the one picture or frame shown
    const char* text;
  };
  // Ropes 0, 7 and 10 stand for the common, rare and legendary frames. Large amounts are
  // shortened, 150000 to "150K", and a rope count of 0 leaves the text empty instead of "x0".
  const Case cases[] = {
      {Token::Coins, 0, 150000, "GemsCoinsCard/Coins", "150K"},
      {Token::Gems, 0, 12, "GemsCoinsCard/Gems", "12"},
      {Token::Rope, 0, 5, "RopeCard/CardCommon", "x5"},
      {Token::Rope, 7, 0, "RopeCard/CardRare", ""},
      {Token::Rope, 10, 3, "RopeCard/CardLegendary", "x3"},
  };
  const char* pictures[] = {"GemsCoinsCard/Coins", "GemsCoinsCard/Gems", "RopeCard/CardCommon",
                            "RopeCard/CardRare", "RopeCard/CardLegendary"};
  // The panel and the card must both be active, or Shown would answer false for all the pictures.
  game.app().scenes().Find("Panels/LootPanel")->SetActive(true);
  game.app().scenes().Find(card)->SetActive(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    view->InitCard(c.type, c.subtype, c.count);
    // Compares all five pictures, not just the expected one, so that two shown together fail as
    // well.
    for (const char* picture : pictures)
      EXPECT_EQ(Shown(game, card + picture), std::string(picture) == c.shown) << picture;
    // Rope cards and coin or gem cards have separate texts, so the path depends on the kind of
    // card.
    bool rope = c.type == Token::Rope;
    EXPECT_EQ(TextOf(game, card + (rope ? "RopeCard" : "GemsCoinsCard") + "/Canvas/Text"), c.text);
  }
}

// Walks a wooden chest step by step and compares stage, counter and stored amounts. Rope 0 starts
// with 3 tokens so that its card counts as already owned and brings no announcement.
TEST(ChestOpening, AWoodenChestTurnsItsCardsOneTapAtATimeAndFliesItsCoinsToTheWallet) {
  HeadlessGame game;
  Returning(game);
  PreferenceStore& prefs = game.app().prefs();
  RopesData::SetRopeTokens(prefs, 0, 3);
  PutChest(prefs, 0, Type::Wood, State::Locked);
  prefs.SetInt(PrefKeys::GEMS, 10);
  prefs.SetInt(PrefKeys::MONEY, 1000);
  game.Frames(40);
  Tap(game, "MenuLootBox0");
  Tap(game, "Open now");
  ASSERT_TRUE(Shown(game, "Panels/LootPanel"));
  // Paid before the first card: the stage only shows it.
  const LootBoxData& c = Loot()._loot_box_data;
  EXPECT_EQ(prefs.GetInt(PrefKeys::MONEY, 0), 1000 + c.coins);
  // The wooden chest costs 1 gem to open now. If it holds 2 gems, the 10 become 10 - 1 + 2 = 11.
  EXPECT_EQ(prefs.GetInt(PrefKeys::GEMS, 0), 10 - 1 + c.gems);
  EXPECT_EQ(RopesData::RopeTokens(prefs, 0), 3 + 5);
  EXPECT_EQ(Loot()._number_of_cards, 3) << "coins, gems and one rope card";
  EXPECT_EQ(TextOf(game, STAGE + "CardsLeft/Canvas/Text"), "3");
  EXPECT_TRUE(Shown(game, STAGE + "LootBox/Models/wooden"));
  EXPECT_FALSE(Shown(game, STAGE + "LootBox/Models/golden"));
  const std::string card = STAGE + "TokenCard/";

  // The first tap opens the chest; a tap while it opens only finishes that.
  QuickTap(game, "LootPanel");
  // The step moves on with the tap, while the card waits for the opening to finish. Tap would run
  // 30 more frames and could miss this moment, hence QuickTap.
  EXPECT_EQ(Loot()._current_loot_step, Step::Coins);
  EXPECT_TRUE(Loot()._open_amination_running);
  EXPECT_FALSE(Shown(game, STAGE + "TokenCard"));
  QuickTap(game, "LootPanel");
  EXPECT_EQ(Loot()._current_loot_step, Step::Coins);
  EXPECT_FALSE(Loot()._open_amination_running);
  ASSERT_TRUE(Shown(game, STAGE + "TokenCard"));
  EXPECT_EQ(TextOf(game, card + "GemsCoinsCard/Canvas/Text"), std::to_string(c.coins));
  EXPECT_TRUE(Shown(game, card + "GemsCoinsCard/Coins"));
  // The counter tells how many cards are still to come, so it falls from 3 to 2 as the first one
  // is shown.
  EXPECT_EQ(TextOf(game, STAGE + "CardsLeft/Canvas/Text"), "2");
  // The coins land in the wallet display, which ends on the stored amount exactly.
  game.Frames(120);
  EXPECT_EQ(TextOf(game, "MainMenuButtons/Money/coin_text"),
            GameData::IntToString(prefs.GetInt(PrefKeys::MONEY, 0), false));

  Tap(game, "LootPanel");
  EXPECT_EQ(Loot()._current_loot_step, Step::Gems);
  EXPECT_TRUE(Shown(game, card + "GemsCoinsCard/Gems"));
  EXPECT_EQ(TextOf(game, card + "GemsCoinsCard/Canvas/Text"), std::to_string(c.gems));
  EXPECT_EQ(TextOf(game, STAGE + "CardsLeft/Canvas/Text"), "1");

  Tap(game, "LootPanel");
  EXPECT_EQ(Loot()._current_loot_step, Step::Common1) << "a wooden chest has no second card";
  EXPECT_TRUE(Shown(game, card + "RopeCard/CardCommon"));
  EXPECT_FALSE(Shown(game, card + "RopeCard/CardRare"));
  EXPECT_EQ(TextOf(game, card + "RopeCard/Canvas/Text"), "x5");
  // Tokens owned against tokens needed for the next level. The 8 is the 3 from the start plus the
  // chest's 5, which are stored already.
  EXPECT_EQ(
      TextOf(game, card + "TokenBar/TokensText"),
      "8/" + std::to_string(RopesData::RopeTokensNextLevel(0, RopesData::RopeLevel(prefs, 0))));
  EXPECT_FALSE(Shown(game, STAGE + "NewCardAnimation")) << "rope 0 was owned";
  EXPECT_EQ(TextOf(game, STAGE + "CardsLeft/Canvas/Text"), "0");

  // All three cards side by side, then back to the Arena tab.
  Tap(game, "LootPanel");
  EXPECT_EQ(Loot()._current_loot_step, Step::ShowAllCards);
  EXPECT_FALSE(Shown(game, STAGE + "TokenCard"));
  // The row is filled from index 0 and centred for its number of cards by RowX, so index 3 must
  // stay hidden.
  for (int i = 0; i < 3; ++i) {
    std::string small = STAGE + "LootBox/YouGot/TokenCards/TokenCard" + std::to_string(i);
    ASSERT_TRUE(Shown(game, small)) << i;
    auto* rect = game.app().scenes().Find(small)->GetComponent<RectTransform>();
    EXPECT_FLOAT_EQ(rect->anchored_position.x, LootMenuScript::RowX(i, 3));
  }
  EXPECT_FALSE(Shown(game, STAGE + "LootBox/YouGot/TokenCards/TokenCard3"));
  Tap(game, "LootPanel");
  EXPECT_EQ(Loot()._current_loot_step, Step::End);
  game.Frames(60);
  EXPECT_EQ(MainMenuScript::_main_menu->_current_panel,
            game.app().scenes().Find("Panels/PlayPanel"));
  EXPECT_EQ(TextOf(game, "MainMenuButtons/Money/diamonds_text"),
            std::to_string(prefs.GetInt(PrefKeys::GEMS, 0)));
  // Further taps where the stage was pay nothing.
  int money = prefs.GetInt(PrefKeys::MONEY, 0);
  // Advance is called directly because the stage is closed and can no longer be tapped.
  Loot().Advance();
  EXPECT_EQ(prefs.GetInt(PrefKeys::MONEY, 0), money);
}

// Rope 0 is owned and rope 1 is not, so just one of the two rope cards may bring an announcement.
// The gold chest costs 60 of the 100 gems.
TEST(ChestOpening, ANewRopeIsAnnouncedAndTheAnnouncementIsSeenToItsEnd) {
  HeadlessGame game;
  Returning(game);
  PreferenceStore& prefs = game.app().prefs();
  prefs.SetInt(PrefKeys::LEAGUE, 3);  // ropes 0 and 1 are found here
  RopesData::SetRopeTokens(prefs, 0, 3);
  RopesData::SetRopeTokens(prefs, 1, 0);
  PutChest(prefs, 1, Type::Gold, State::Locked);
  prefs.SetInt(PrefKeys::GEMS, 100);
  game.Frames(40);
  Tap(game, "MenuLootBox1");
  Tap(game, "Open now");
  EXPECT_EQ(prefs.GetInt(PrefKeys::GEMS, 0), 100 - 60 + Loot()._loot_box_data.gems);
  EXPECT_EQ(Loot()._number_of_cards, 4) << "coins, gems and two common ropes; no rare card";
  EXPECT_EQ(RopesData::RopeTokens(prefs, 1), 14) << "the new rope is owned before its card shows";
  bool announced = false;
  // One tap for each of the four cards. The announcement is looked for after each tap, so the
  // order in which the ropes come does not matter.
  for (int i = 0; i < 4; ++i) {
    Tap(game, "LootPanel");
    if (!Loot()._new_card_animation) continue;
    announced = true;
    EXPECT_TRUE(Shown(game, STAGE + "NewCardAnimation"));
    EXPECT_EQ(TextOf(game, STAGE + "NewCardAnimation/Canvas/Text"), RopesData::RopeName(1));
    EXPECT_EQ(TextOf(game, STAGE + "NewCardAnimation/NewCard/RopeCard/Canvas/Text"), "x14");
    Step step = Loot()._current_loot_step;
    QuickTap(game, "LootPanel");
    EXPECT_EQ(Loot()._current_loot_step, step) << "taps wait for the announcement";
    // Long enough for the announcement to end by itself; the ordinary card must then be visible
    // beneath it.
    game.Frames(120);
    EXPECT_FALSE(Shown(game, STAGE + "NewCardAnimation"));
    EXPECT_TRUE(Shown(game, STAGE + "TokenCard/RopeCard"));
  }
  // The checks in the loop are skipped when no announcement comes, so this makes sure that they
  // ran.
  EXPECT_TRUE(announced);
  Tap(game, "LootPanel");
  EXPECT_EQ(Loot()._current_loot_step, Step::ShowAllCards);
}

// Copies the data folder while the game is still running and starts a second game from the copy.
// What the first game saves on closing goes to its own folder and cannot help the test pass.
TEST(ChestOpening, AGameClosedMidOpeningHasTheLootOnDisk) {
  TempDir dir;
  TempDir copy;
  int money = 0;
  {
    HeadlessGame game(dir.path());
    Returning(game);
    PreferenceStore& prefs = game.app().prefs();
    // Put in as already Unlocked, so the chest opens without a timer and the game can stay
    // offline.
    PutChest(prefs, 3, Type::Silver, State::Unlocked);
    game.Frames(40);
    Tap(game, "MenuLootBox3");
    ASSERT_TRUE(Shown(game, "Panels/LootPanel"));
    money = prefs.GetInt(PrefKeys::MONEY, 0);
    // With no money won, the comparison below would also hold for a folder that never received the
    // loot.
    ASSERT_GT(money, 0);
    // The folder as a crash here would leave it: no save on the way out.
    std::filesystem::copy(dir.path(), copy.path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
  }
  HeadlessGame game(copy.path());
  PreferenceStore& prefs = game.app().prefs();
  EXPECT_EQ(prefs.GetInt(PrefKeys::MONEY, 0), money);
  EXPECT_EQ(LootBoxData::GetLootBoxState(prefs, 3), State::Empty) << "opened once, paid once";
  EXPECT_GT(RopesData::RopeTokens(prefs, 0), 0);
}

// Two free chests are ready at the start and are opened one after the other; a third tap must be
// refused until four hours, 14400 seconds, have passed.
TEST(ChestOpening, FreeChestsComeTwoAtOnceAndThenEveryFourHoursOnTheServerClock) {
  HeadlessGame::Options options;
  options.backend = "embedded";
  HeadlessGame game(options);
  Returning(game);
  PreferenceStore& prefs = game.app().prefs();
  game.Frames(40);
  GameData& g = game.game_data();
  ASSERT_TRUE(game.FramesUntil([&g] { return g.ServerTime() != 0; }, 20.0)) << "no server clock";
  game.Frames(2);
  const std::string button = "Panels/PlayPanel/FreeChests/";
  EXPECT_TRUE(Shown(game, button + "OpenNowText"));
  // The pictures tell the number saved up by their opacity: full for a chest that is ready, DIMMED
  // for one that is not.
  auto alpha = [&](const std::string& child) {
    return game.app().scenes().Find(button + child)->GetComponent<UIImage>()->alpha;
  };
  EXPECT_FLOAT_EQ(alpha("Chest2"), 1.0f) << "two saved up";
  std::int32_t first = g.ServerTime();
  for (int chest = 0; chest < 2; ++chest) {
    int money = prefs.GetInt(PrefKeys::MONEY, 0);
    Tap(game, "FreeChests");
    ASSERT_TRUE(Shown(game, "Panels/LootPanel")) << chest;
    EXPECT_EQ(TextOf(game, STAGE + "ChestName"), "Wooden Chest");
    EXPECT_GE(prefs.GetInt(PrefKeys::MONEY, 0), money + 200);
    TapThroughCards(game);
    if (chest == 0) {
      EXPECT_FLOAT_EQ(alpha("Chest2"), FreeChestsScript::DIMMED);
    }
  }
  // The second chest was the one saved up: the clock runs on from the first.
  EXPECT_NEAR(prefs.GetInt(PrefKeys::FREE_CHESTS_OPEN_TIME, 0), first + 2 * 14400, 2);
  EXPECT_FALSE(Shown(game, button + "OpenNowText"));
  // A search that may match at position 0 alone is a "starts with" test, so the seconds behind the
  // minutes are free to vary.
  EXPECT_EQ(TextOf(game, button + "NextInText").rfind("Next In:\n3h 59min", 0), 0u)
      << TextOf(game, button + "NextInText");
  int money = prefs.GetInt(PrefKeys::MONEY, 0);
  Tap(game, "FreeChests");
  EXPECT_EQ(Message(game), "Free chests can be collected every 4 hours");
  EXPECT_EQ(prefs.GetInt(PrefKeys::MONEY, 0), money);
  EXPECT_FALSE(Shown(game, "Panels/LootPanel"));
}

// Without a clock the button shows no countdown, and a tap leaves the stored time at 0, so no
// chest is used up.
TEST(ChestOpening, FreeChestsWaitForTheServerClock) {
  HeadlessGame game;  // offline
  Returning(game);
  game.Frames(40);
  EXPECT_EQ(TextOf(game, "Panels/PlayPanel/FreeChests/NextInText"), "");
  Tap(game, "FreeChests");
  EXPECT_EQ(Message(game), "Network connection error");
  EXPECT_EQ(game.app().prefs().GetInt(PrefKeys::FREE_CHESTS_OPEN_TIME, 0), 0);
}

// The stored state moves from 0 to 1 when the unlock starts, to 2 when the chest is opened and to
// 3 after the first race. The pointing hand is checked along the way.
TEST(ChestOpening, TheMenuTutorialPointsAtTheChestThenItsOpeningThenThePlayButton) {
  HeadlessGame::Options options;
  options.backend = "embedded";
  HeadlessGame game(options);
  Returning(game);
  PreferenceStore& prefs = game.app().prefs();
  // Replaces the finished state that Returning stored, before the menu has run its first frames.
  prefs.SetInt(PrefKeys::MENU_TUTORIAL_STATE, 0);
  LootBoxData::GetNewLootBox(prefs, 0);
  game.Frames(40);
  GameData& g = game.game_data();
  ASSERT_TRUE(game.FramesUntil([&g] { return g.ServerTime() != 0; }, 20.0));
  const std::string slot_hand = "Panels/PlayPanel/LootBoxes/MenuLootBox0/HandClick";
  const std::string play_hand = "Panels/PlayPanel/NextLevel/PlayLevel/HandClick";
  EXPECT_TRUE(Shown(game, slot_hand));
  EXPECT_FALSE(Shown(game, play_hand));
  Tap(game, "MenuLootBox0");
  EXPECT_TRUE(Shown(game, "SubMenus/UnlockChest/HandClick"));
  EXPECT_FALSE(Shown(game, slot_hand)) << "no hand behind a dialog";
  Tap(game, "Start unlock");
  EXPECT_EQ(prefs.GetInt(PrefKeys::MENU_TUTORIAL_STATE, 0), 1);
  EXPECT_FALSE(Shown(game, slot_hand)) << "nothing to tap while it unlocks";
  ASSERT_TRUE(game.FramesUntil(
      [&] { return LootBoxData::GetLootBoxState(prefs, 0) == State::Unlocked; }, 15.0));
  game.Frames(2);
  EXPECT_TRUE(Shown(game, slot_hand));
  Tap(game, "MenuLootBox0");
  EXPECT_EQ(prefs.GetInt(PrefKeys::MENU_TUTORIAL_STATE, 0), 2);
  TapThroughCards(game);
  EXPECT_TRUE(Shown(game, play_hand));
  EXPECT_FALSE(Shown(game, slot_hand));
  prefs.SetInt(PrefKeys::PLAYED_MULTIPLAYER, 1);  // as the first rated race's finish stores it
  game.Frames(2);
  EXPECT_EQ(prefs.GetInt(PrefKeys::MENU_TUTORIAL_STATE, 0), 3);
  EXPECT_FALSE(Shown(game, play_hand));
}

// Does with keys alone what the other tests do with taps: reach the slot, pay for the opening and
// turn the cards.
TEST(ChestOpening, TheKeysReachAChestSlotOpenItAndTurnItsCards) {
  HeadlessGame game;
  Returning(game);
  PreferenceStore& prefs = game.app().prefs();
  PutChest(prefs, 1, Type::Wood, State::Locked);
  prefs.SetInt(PrefKeys::GEMS, 5);
  game.Frames(40);
  auto* nav = game.app().scenes().Find("Navigation")->GetComponent<MenuNavigation>();
  // Gives an empty name while nothing is selected, so the comparisons below need no null check.
  auto selected = [&] { return nav->selected() ? nav->selected()->name() : std::string(); };
  // Towards the slots on the left, then up and down among them.
  const Key path[] = {Key::Left,  Key::Left, Key::Left, Key::Left, Key::Up,   Key::Up,
                      Key::Right, Key::Down, Key::Down, Key::Left, Key::Down, Key::Right};
  // The list is a search route, not an exact path: the loop stops as soon as the slot is selected,
  // and the check after it fails if the route never got there.
  for (Key k : path) {
    if (selected() == "MenuLootBox1") break;
    PressKey(game, k);
  }
  ASSERT_EQ(selected(), "MenuLootBox1");
  PressKey(game, Key::Return);
  game.Frames(30);
  ASSERT_TRUE(Shown(game, "SubMenus/UnlockChest"));
  // Tries Right three times and then Down three times, stopping once the button is selected.
  for (int i = 0; i < 6 && selected() != "UnlockNow"; ++i)
    PressKey(game, i < 3 ? Key::Right : Key::Down);
  ASSERT_EQ(selected(), "UnlockNow");
  PressKey(game, Key::Return);
  game.Frames(30);
  ASSERT_TRUE(Shown(game, "Panels/LootPanel"));
  EXPECT_EQ(prefs.GetInt(PrefKeys::GEMS, 0), 5 - 1 + Loot()._loot_box_data.gems);
  for (int i = 0; i < 12 && Loot()._current_loot_step != Step::End; ++i) {
    // Alternates Space and Return, so both keys are shown to turn cards.
    PressKey(game, i % 2 == 0 ? Key::Space : Key::Return);
    game.Frames(100);
  }
  EXPECT_EQ(Loot()._current_loot_step, Step::End);
}

// Moves the device's clock forward and back under a running silver unlock and checks that the time
// left still follows the server.
TEST(ChestSlots, AnUnlockEndsOnTheServerClockWhateverTheDeviceClockDoes) {
  HeadlessGame::Options options;
  options.backend = "embedded";
  HeadlessGame game(options);
  Returning(game);
  PreferenceStore& prefs = game.app().prefs();
  PutChest(prefs, 0, Type::Silver, State::Locked);
  game.Frames(40);
  GameData& g = game.game_data();
  ASSERT_TRUE(game.FramesUntil([&g] { return g.ServerTime() != 0; }, 20.0));
  ServerData& server = *g._server_data;
  // The device's clock, which the test moves as a player changing the phone's time would.
  // It reads a day from its start, so setting it back keeps it positive.
  double ahead = 0.0;
  double start = 86400.0;
  auto real_start = std::chrono::steady_clock::now();
  // Built on the steady clock, so real time keeps passing and the jumps come from `ahead` alone.
  // Set back two hours it reads 86400 - 7200 = 79200 plus the time run.
  server.set_device_clock([&] {
    std::chrono::duration<double> ran = std::chrono::steady_clock::now() - real_start;
    return start + ran.count() + ahead;
  });
  game.Frames(2);
  ASSERT_TRUE(game.FramesUntil([&g] { return g.ServerTime() != 0; }, 20.0));
  Tap(game, "MenuLootBox0");
  Tap(game, "Start unlock");
  ASSERT_EQ(LootBoxData::GetLootBoxState(prefs, 0), State::Unlocking);
  const int full = LootBoxData::LootBoxOpenTime(Type::Silver);

  // Four hours ahead on the device: the game asks the server, which says seconds went by.
  ahead = 4 * 3600.0;
  game.Frames(5);
  ASSERT_TRUE(game.FramesUntil([&g] { return g.ServerTime() != 0; }, 20.0));
  game.Frames(5);
  EXPECT_EQ(LootBoxData::GetLootBoxState(prefs, 0), State::Unlocking);
  EXPECT_GT(LootBoxData::TimeLeftToUnlock(prefs, 0, g.ServerTime()), full - 60);

  // Set back two hours: the timer neither restarts nor stands still.
  ahead = -2 * 3600.0;
  game.Frames(5);
  // Waiting for a time other than 0 would not do here: the server's time must agree with real time
  // again, within two seconds.
  ASSERT_TRUE(game.FramesUntil(
      [&] { return std::abs(g.ServerTime() - static_cast<std::int32_t>(std::time(nullptr))) <= 2; },
      20.0));
  int left = LootBoxData::TimeLeftToUnlock(prefs, 0, g.ServerTime());
  EXPECT_GT(left, full - 60);
  // A timer that followed the device back would show more than its full length, so the upper bound
  // matters as much as the lower.
  EXPECT_LE(left, full);
  EXPECT_EQ(LootBoxData::GetLootBoxState(prefs, 0), State::Unlocking);
  // The clock reads this test's variables: the game must not outlive them with it.
  server.set_device_clock({});
}

}  // namespace
}  // namespace vantrel::testing
