/*
 * Plays the rope, skin, hand and prestige screens as a player would, with simulated taps, keys and
 * finger events, and checks what they show and what they store. Each test starts its own
 * HeadlessGame, puts a MenuDriver on it, calls Returning() and runs 40 frames before the first
 * tap. Preferences are the state shared between test and game: a test writes coins, tokens or a
 * league there, acts through the menu, then reads back the labels, the preferences in memory and,
 * for purchases, the values on disk. A value changed in mid-test is followed by opening a dialog
 * or panel again before its labels are read.
 */
#include <gtest/gtest.h>

#include <string>

#include "character/dynamic_hand.h"
#include "economy/ropes_data.h"
#include "menus/button_script.h"
#include "menus/menu_driver.h"
#include "menus/menu_stage_script.h"
#include "platform/input/input.h"
#include "platform/preference_store.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/texture.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "race/game_script.h"
#include "replays/replay_recorder.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"
#include "support/headless_game.h"
#include "support/temp_dir.h"

namespace vantrel::testing {
namespace {

using Names = std::vector<std::string>;
// The prefixes end in a slash because the tests append the path of a child to them.
const std::string DIALOG = "SubMenus/RopeUpgrade/Board/";
const std::string CELEBRATION = "Panels/UpgradeRopePanel/";
const std::string SKINS = "Panels/SkinsPanel/";
// The apostrophe is the curly one, whereas "Jailer's Rope" further down has the straight one. The
// string is handed to Tap as the name of its target, so keep the character as it is.
const std::string FISHERMAN = "Fisherman’s Rope";

// The balance is chosen to show exactly one payment: 150 coins and 5 tokens, less a price of 100
// coins and 5 tokens, leave 50 and 0.
TEST(RopeScreens, TheFirstUpgradeSpendsTokensAndCoinsAndIsCelebrated) {
  HeadlessGame game;
  MenuDriver menu(game);
  menu.Returning();
  PreferenceStore& prefs = game.app().prefs();
  prefs.SetInt(PrefKeys::MONEY, 150);
  RopesData::SetRopeTokens(prefs, 0, 5);
  game.Frames(40);
  ASSERT_TRUE(menu.Tap("RopesButton"));
  EXPECT_EQ(menu.Panel(), "RopesPanel");
  EXPECT_FALSE(menu.Shown("Panels/RopesPanel/Race")) << "browsing the ropes starts no race";
  // The centred card is the current rope; a tap on it opens its dialog.
  ASSERT_TRUE(menu.Tap(FISHERMAN));
  ASSERT_EQ(menu.Popups(), Names{"RopeUpgrade"});
  EXPECT_EQ(menu.TextOf(DIALOG + "BuyToken/LevelText"), "Level 1");
  EXPECT_EQ(menu.TextOf(DIALOG + "BuyToken/TokenBar/TokensText"), "5/5");
  struct Row {
    const char* row;
    RopesData::Stat stat;
  };
  // Value shows the stat at level 1 and ValuePlus only the gain to level 2. If MenuValue gave 40
  // and 43, the labels would read "40" and "+3".
  for (Row r : {Row{"SwingStat", RopesData::Swing}, Row{"LengthStat", RopesData::Length},
                Row{"ThrowSpeedStat", RopesData::ThrowSpeed}}) {
    int now = RopesData::MenuValue(0, 1, r.stat);
    EXPECT_EQ(menu.TextOf(DIALOG + r.row + "/Value"), std::to_string(now)) << r.row;
    EXPECT_EQ(menu.TextOf(DIALOG + r.row + "/ValuePlus"),
              "+" + std::to_string(RopesData::MenuValue(0, 2, r.stat) - now))
        << r.row;
  }
  EXPECT_EQ(menu.TextOf(DIALOG + "UpgradeButton/CostText"), "100");
  EXPECT_TRUE(menu.Shown(DIALOG + "HandClick")) << "the first upgrade is pointed at";

  // A double tap upgrades once.
  std::string why;
  // The target is looked up once and its centre kept, because the first tap closes the dialog and
  // the button could not be found again for the second.
  auto upgrade = ui_view::FindTapTarget(game.app(), "Upgrade", &why);
  ASSERT_TRUE(upgrade) << why;
  menu.TapAt(upgrade->center, 0);
  menu.TapAt(upgrade->center, 1);
  // A second payment would show here as a level above 2 or a balance other than 50. The stray tap
  // must not skip the celebration either, which is why UpgradeRopePanel is still expected below.
  EXPECT_EQ(RopesData::RopeLevel(prefs, 0), 2);
  EXPECT_EQ(RopesData::RopeTokens(prefs, 0), 0);
  EXPECT_EQ(prefs.GetInt(PrefKeys::MONEY, 0), 50);
  EXPECT_EQ(prefs.GetInt(PrefKeys::TUTORIAL_FIRST_BUY, 0), 1);
  EXPECT_EQ(menu.OnDisk(PrefKeys::RopeLevel(0)), 2) << "on disk at once";
  EXPECT_EQ(menu.OnDisk(PrefKeys::MONEY), 50);
  EXPECT_TRUE(menu.Popups().empty());
  EXPECT_EQ(menu.Panel(), "UpgradeRopePanel");
  // The five spent tokens run out of the bar, then the level goes up.
  std::string counting = menu.TextOf(CELEBRATION + "Canvas/TokenBar/TokensText");
  // The countdown may already have taken its first token by now, so both figures are accepted. The
  // level on the card must still be the old one.
  EXPECT_TRUE(counting == "5/5" || counting == "4/5") << counting;
  EXPECT_EQ(menu.TextOf(CELEBRATION + "TokenCard/LevelCanvas/Text"), "Level 1");
  game.Frames(90);
  // The bar now measures the next upgrade: no tokens left of the 8 that level 2 asks for.
  EXPECT_EQ(menu.TextOf(CELEBRATION + "Canvas/TokenBar/TokensText"), "0/8");
  EXPECT_EQ(menu.TextOf(CELEBRATION + "TokenCard/LevelCanvas/Text"), "Level 2");
  // A tap finishes the show, the next one goes back to the ropes.
  menu.TapAt({960, 540});
  menu.TapAt({960, 540});
  EXPECT_EQ(menu.Panel(), "RopesPanel");
  // The card in the carousel was showing level 1 before the upgrade, so this checks that it is
  // refreshed and not just the dialog and the celebration.
  EXPECT_EQ(menu.TextOf("Panels/RopesPanel/RopesDisplay/Ropes/RopeDisplay0/BuyToken/LevelText"),
            "Level 2");
}

// The two refusals are kept apart. First there are 100 coins, the full price, but no tokens; later
// there are the 5 tokens needed but 99 coins, one short.
TEST(RopeScreens, RefusedUpgradesAndRopesNotFoundChangeNothing) {
  HeadlessGame game;
  MenuDriver menu(game);
  menu.Returning();
  PreferenceStore& prefs = game.app().prefs();
  prefs.SetInt(PrefKeys::MONEY, 100);
  game.Frames(40);
  ASSERT_TRUE(menu.Tap("RopesButton"));
  auto before = prefs.ToJson();

  // Too few tokens: no gains shown and an Upgrade button that does nothing.
  ASSERT_TRUE(menu.Tap(FISHERMAN));
  EXPECT_EQ(menu.TextOf(DIALOG + "SwingStat/ValuePlus"), "");
  // The flag alone would not prove that a touch is turned away, so CanTap asks the same question
  // from the player's side.
  EXPECT_FALSE(menu.Object(DIALOG + "UpgradeButton").GetComponent<ButtonScript>()->_interactable);
  EXPECT_FALSE(menu.CanTap("Upgrade"));
  // Held, the preview shows the rope at its max level; let go, the dialog is back.
  Vec2 preview =
      menu.Object(DIALOG + "MaxLevelPreview").GetComponent<RectTransform>()->ScreenCenter();
  // The finger is pressed and lifted by separate events because the preview lasts only while it is
  // held; a whole tap would be over before the labels could be read. Two frames after each event
  // let the dialog take it in and redraw.
  game.app().input().Queue(InputEvent::Finger(InputEvent::Type::FingerDown, 1, preview));
  game.Frames(2);
  EXPECT_EQ(menu.TextOf(DIALOG + "BuyToken/LevelText"), "Level 30");
  EXPECT_EQ(menu.TextOf(DIALOG + "LengthStat/Value"),
            std::to_string(RopesData::MenuValue(0, 30, RopesData::Length)));
  EXPECT_FALSE(menu.Shown(DIALOG + "UpgradeButton"));
  game.app().input().Queue(InputEvent::Finger(InputEvent::Type::FingerUp, 1, preview));
  game.Frames(2);
  EXPECT_EQ(menu.TextOf(DIALOG + "BuyToken/LevelText"), "Level 1");
  EXPECT_TRUE(menu.Shown(DIALOG + "UpgradeButton"));
  menu.Press(Key::Escape);
  EXPECT_TRUE(menu.Popups().empty());

  // Enough tokens but too few coins: the shop is offered. (The tap still ends the first-upgrade
  // hint.)
  RopesData::SetRopeTokens(prefs, 0, 5);
  prefs.SetInt(PrefKeys::MONEY, 99);
  // Set beforehand because the tap on Upgrade writes this key even when the purchase is refused.
  // Otherwise the store would differ from the snapshot for a reason that has nothing to do with
  // paying.
  prefs.SetInt(PrefKeys::TUTORIAL_FIRST_BUY, 1);
  // Taken after the three writes above, so a later difference can only come from what the menu
  // did.
  before = prefs.ToJson();
  ASSERT_TRUE(menu.Tap(FISHERMAN));
  ASSERT_TRUE(menu.Tap("Upgrade"));
  // The extra parentheses are needed because the preprocessor splits macro arguments at commas
  // inside braces. Lists of a single name do without them.
  EXPECT_EQ(menu.Popups(), (Names{"RopeUpgrade", "GetMore"}));
  EXPECT_EQ(prefs.ToJson(), before);
  // The dialogs are stacked, and one Escape closes only the topmost: first GetMore, then
  // RopeUpgrade.
  menu.Press(Key::Escape);
  menu.Press(Key::Escape);
  EXPECT_TRUE(menu.Popups().empty());

  // A rope not found yet is centred by a tap but never chosen nor opened.
  ASSERT_TRUE(menu.Tap("TautLine Rope"));
  // The first tap brings the card to the middle. The second lands on a centred card, which would
  // open the dialog if the rope had been found.
  ASSERT_TRUE(menu.Tap("TautLine Rope"));
  EXPECT_TRUE(menu.Popups().empty());
  EXPECT_EQ(prefs.GetInt(PrefKeys::CURRENT_ROPE, 0), 0);
  EXPECT_EQ(menu.TextOf("Panels/RopesPanel/RopesDisplay/Ropes/RopeDisplay1/RequiredText"),
            "Found in league Bronze 3");
  // Still the snapshot from before the refused upgrade, so this covers both the missing coins and
  // the taps on the rope not found.
  EXPECT_EQ(prefs.ToJson(), before);

  // Once it has a token it is the rope chosen as it comes to the middle.
  RopesData::SetRopeTokens(prefs, 2, 1);
  // One token is enough to count as found; no level has been written for rope 2. A single tap both
  // centres and chooses it, with no dialog needed.
  ASSERT_TRUE(menu.Tap("Blood Rope"));
  EXPECT_EQ(prefs.GetInt(PrefKeys::CURRENT_ROPE, 0), 2);
  // Done goes back to the tab the ropes were opened from.
  ASSERT_TRUE(menu.Tap("Done"));
  EXPECT_EQ(menu.Panel(), "PlayPanel");
}

// Dragging the carousel: the card brought to the middle is chosen when owned; a flick carries the
// choice further than a slow drag of the same length.
TEST(RopeScreens, ADragChoosesTheCardItBringsToTheMiddleAndAFlickGoesFurther) {
  HeadlessGame game;
  MenuDriver menu(game);
  menu.Returning();
  PreferenceStore& prefs = game.app().prefs();
  // Ropes 1 to 5 get a token so that the card that ends in the middle is an owned one. Were it
  // not, the choice would stay put and say nothing about how far the drag went.
  for (int rope = 1; rope < 6; ++rope)
    RopesData::SetRopeTokens(prefs, rope, 1);
  game.Frames(40);
  ASSERT_TRUE(menu.Tap("RopesButton"));
  auto* area = menu.Object("Panels/RopesPanel/RopesDisplay").GetComponent<RectTransform>();
  // The card spacing is in layout units but finger events are in pixels. If the area were 1000
  // units wide and covered 1500 pixels, the factor would be 1.5 and a drag of 260 units would be
  // 390 pixels.
  float pixels_per_unit = area->ScreenSize().x / area->rect().size.x;
  Vec2 start = area->ScreenCenter();
  Input& input = game.app().input();
  // One card's spacing to the left over `frames` frames, then let go.
  auto drag = [&](int frames, bool hold_still) {
    Vec2 to = start - Vec2{260.0f * pixels_per_unit, 0.0f};
    input.Queue(InputEvent::Finger(InputEvent::Type::FingerDown, 1, start));
    game.Frames(1);
    for (int i = 1; i <= frames; ++i) {
      // Runs from 1/frames up to exactly 1, so the last move ends on the target. With 3 frames the
      // finger is at one third, two thirds and the whole way.
      float t = static_cast<float>(i) / static_cast<float>(frames);
      input.Queue(InputEvent::Finger(InputEvent::Type::FingerMove, 1, start + (to - start) * t));
      game.Frames(1);
    }
    // Resting at the end lets the finger lose its speed before it lifts, which leaves the distance
    // alone to decide. Without the rest the release counts as a flick.
    if (hold_still) {
      input.Queue(InputEvent::Finger(InputEvent::Type::FingerMove, 1, to));
      game.Frames(3);
    }
    input.Queue(InputEvent::Finger(InputEvent::Type::FingerUp, 1, to));
    game.Frames(40);
    // The default of -1 tells a key never written from rope 0.
    return prefs.GetInt(PrefKeys::CURRENT_ROPE, -1);
  };
  EXPECT_EQ(drag(30, true), 1) << "the next card, brought to the middle";
  EXPECT_TRUE(menu.Popups().empty()) << "a drag opens nothing";
  // From rope 1 the distance alone would reach rope 2, so only a result above 2 shows the speed at
  // work. The exact rope is left open, as it depends on how the carousel slows down.
  int flicked = drag(3, false);
  EXPECT_GT(flicked, 2) << "a flick carries it past the card it brought to the middle";
}

// The rope and the look chosen in the menus are what the race is run with.
TEST(RopeScreens, TheChosenRopeAndSkinRaceWithTheirOwnStats) {
  HeadlessGame game;
  MenuDriver menu(game);
  menu.Returning();
  PreferenceStore& prefs = game.app().prefs();
  RopesData::SetRopeTokens(prefs, 6, 3);
  // Level 7 instead of the starting level, so the stats compared below are those of an upgraded
  // rope.
  prefs.SetInt(PrefKeys::RopeLevel(6), 7);
  // Marks skin 3 as owned, so the tap on it wears it at once instead of asking for gems.
  prefs.SetInt(PrefKeys::Skin(3), 1);
  prefs.SetInt(PrefKeys::LEAGUE, 5);
  game.Frames(40);
  ASSERT_TRUE(menu.Tap("Skins"));
  ASSERT_TRUE(menu.Tap("Skin3"));
  EXPECT_EQ(prefs.GetInt(PrefKeys::CURRENT_SKIN, 0), 3);
  ASSERT_TRUE(menu.Tap("ArenaButton"));
  ASSERT_TRUE(menu.Tap("PLAY"));
  // PLAY leads to the ropes first; the race starts only with the RACE! button there.
  EXPECT_EQ(menu.Panel(), "RopesPanel");
  // Far along the carousel: a tap on a card on the way brings it into reach.
  ASSERT_TRUE(menu.Tap("Jailer's Rope"));
  EXPECT_EQ(prefs.GetInt(PrefKeys::CURRENT_ROPE, 0), 0) << "not found yet: not chosen";
  ASSERT_TRUE(menu.Tap("Bolt Rope"));
  EXPECT_EQ(prefs.GetInt(PrefKeys::CURRENT_ROPE, 0), 6);
  ASSERT_TRUE(menu.Tap("RACE!"));
  // The race is not there on the frame of the tap. The static pointer is what tells that its
  // script exists, so it must be waited for before it is dereferenced.
  ASSERT_TRUE(game.FramesUntil([&] { return GameScript::_game_script != nullptr; }, 20.0));
  game.Frames(5);
  GameScript& race = *GameScript::_game_script;
  // Compared for equality, not nearness: the race must use the figures for rope 6 at level 7
  // unchanged.
  EXPECT_EQ(race.core()._rope_stats._rope_left_right_speed, RopesData::SwingValue(6, 7));
  EXPECT_EQ(race.core()._rope_stats._rope_up_down_speed, RopesData::PushPullValue(6, 7));
  EXPECT_EQ(race.core()._rope_stats.MAX_ROPE_DISTANCE, RopesData::LengthValue(6, 7));
  EXPECT_EQ(race.core()._rope_stats._rope_wall_kick, RopesData::WallKickValue(6, 7));
  EXPECT_EQ(race.core()._rope_stats._rope_throw_speed, RopesData::ThrowSpeedValue(6, 7));
  // Fatal on purpose, since the next two lines go through the pointer. The recorder must carry the
  // same look and rope as the race itself.
  ASSERT_NE(game.game_data()._replay_recorder, nullptr);
  EXPECT_EQ(game.game_data()._replay_recorder->_replay_data._skin_number, 3);
  EXPECT_EQ(game.game_data()._replay_recorder->_replay_data._rope_number, 6);
}

// A preference file edited by hand opens every screen on sound values.
TEST(RopeScreens, AStoreEditedByHandOpensEveryScreenOnSoundValues) {
  // Declared before the game so that it is destroyed after it, and the directory lasts as long as
  // the game that uses it.
  TempDir data;
  {
    // The inner scope ends this store before the game opens the same directory, so the game sees
    // only what was saved to disk.
    PreferenceStore edited(data.path(), false);
    // The first entry spells out its type because the compiler cannot deduce one from bare braces;
    // the others follow it. The keys are written as plain text, as they would stand in the file.
    for (auto [key, value] : {std::pair<std::string, int>{"Money", -500},
                              {"Gems", -9},
                              {"Rope0Level", 999},
                              {"Rope0Tokens", -40},
                              {"Rope6Tokens", -1},
                              {"CurrentRope", 6},
                              {"CurrentSkin", 12345},
                              {"CurrentHand", -2},
                              {"Prestige", 77},
                              {"League", -3}}) {
      edited.SetInt(key, value);
    }
    edited.Save();
  }
  HeadlessGame game(data.path());
  MenuDriver menu(game);
  menu.Returning();
  PreferenceStore& prefs = game.app().prefs();
  game.Frames(40);
  // Reading with a default of -1 proves that the corrected values were stored and are not just
  // defaults. Coins of -500 become 0. Rope 6 is given up for rope 0 because its token count of -1
  // means it was never found. Skin 12345 falls back to 10.
  EXPECT_EQ(prefs.GetInt(PrefKeys::MONEY, -1), 0);
  EXPECT_EQ(prefs.GetInt(PrefKeys::CURRENT_ROPE, -1), 0);
  EXPECT_EQ(prefs.GetInt(PrefKeys::CURRENT_SKIN, -1), 10);
  ASSERT_TRUE(menu.Tap("RopesButton"));
  ASSERT_TRUE(menu.Tap(FISHERMAN));
  EXPECT_EQ(menu.TextOf(DIALOG + "BuyToken/LevelText"), "Level 30");
  // The -40 tokens count as 0, and at the max level there is no next price, so the second figure
  // is 0 too.
  EXPECT_EQ(menu.TextOf(DIALOG + "BuyToken/TokenBar/TokensText"), "0/0");
  EXPECT_FALSE(menu.Shown(DIALOG + "UpgradeButton")) << "at its max level";
  menu.Press(Key::Escape);
  ASSERT_TRUE(menu.Tap("Skins"));
  ASSERT_TRUE(menu.Tap("ShopButton"));
  // The pack gives 4000 coins at coin value 1, so a value of 50 makes 200,000, shown as 200K.
  EXPECT_EQ(menu.TextOf("Panels/ShopPanel/Board/Content/buy_coins1/EarnText"), "200K")
      << "prestige held to its five levels (coin value 50), the league back to 1";
  ASSERT_TRUE(menu.Tap("buy_coins1"));
  // The -9 gems were raised to 0, which does not cover the pack, so the balance must stay at 0 and
  // not go below it.
  ASSERT_TRUE(menu.Tap("BuyButton"));
  EXPECT_EQ(prefs.GetInt(PrefKeys::GEMS, -1), 0) << "no purchase on gems that were never there";
}

// The game starts with 500 gems here. The skin and then the hand cost 200 each, which leaves 300,
// then 100, too few for the last hand tried.
TEST(SkinScreens, ALookIsBoughtWithGemsOnceItsLeagueIsReached) {
  HeadlessGame game;
  MenuDriver menu(game);
  menu.Returning();
  PreferenceStore& prefs = game.app().prefs();
  game.Frames(40);
  ASSERT_TRUE(menu.Tap("Skins"));
  const std::string entry = SKINS + "Board/Content/Skins/Skin7/";
  // Skin 7 waits for Bronze 2: a silhouette behind a lock, and a tap opens nothing.
  EXPECT_TRUE(menu.Shown(entry + "Lock"));
  EXPECT_EQ(menu.TextOf(entry + "LockText"), "Reach league Bronze-2 to unlock");
  EXPECT_FALSE(menu.Shown(entry + "BuyButton"));
  auto before = prefs.ToJson();
  // A true result from Tap means only that the tap found its target. That the locked skin ignored
  // it is shown by the two checks after it.
  ASSERT_TRUE(menu.Tap("Skin7"));
  EXPECT_TRUE(menu.Popups().empty());
  EXPECT_EQ(prefs.ToJson(), before);

  prefs.SetInt(PrefKeys::LEAGUE, 2);
  // The league was written straight to the store while the skins were open. Going to another tab
  // and back makes the panel show the entry afresh.
  ASSERT_TRUE(menu.Tap("ArenaButton"));
  ASSERT_TRUE(menu.Tap("Skins"));
  EXPECT_FALSE(menu.Shown(entry + "Lock"));
  EXPECT_EQ(menu.TextOf(entry + "BuyButton/CostText"), "200");
  ASSERT_TRUE(menu.Tap("Skin7"));
  ASSERT_EQ(menu.Popups(), Names{"ConfirmBuy"});
  EXPECT_EQ(menu.TextOf("SubMenus/ConfirmBuy/Board/BuyCoinsDiamondsText"), "Buy Skin?");
  EXPECT_EQ(menu.TextOf("SubMenus/ConfirmBuy/Board/BuyButton/DiamondCostText"), "200");
  ASSERT_TRUE(menu.Tap("BuyButton", 2));
  EXPECT_EQ(prefs.GetInt(PrefKeys::Skin(7), 0), 1);
  EXPECT_EQ(prefs.GetInt(PrefKeys::CURRENT_SKIN, 0), 7);
  EXPECT_EQ(prefs.GetInt(PrefKeys::GEMS, 0), 300);
  EXPECT_EQ(menu.OnDisk(PrefKeys::Skin(7)), 1) << "the look and its gems saved together";
  EXPECT_EQ(menu.OnDisk(PrefKeys::GEMS), 300);
  // The new racer slides in as the old one fades: gone after a quarter of a second.
  auto& stage = *menu.Object(SKINS + "Stage/View").GetComponent<MenuStageScript>();
  // After the purchase racer 0 is the new look and racer 1 the old one on its way out.
  MenuStageScript::Racer& incoming = stage.racer(0);
  MenuStageScript::Racer& outgoing = stage.racer(1);
  auto picture = [](MenuStageScript::Racer& r) {
    return r.animation->GetComponent<SpriteRenderer>()->sprite->texture->name;
  };
  // With a start position of 0, rfind matches only at the front of the name, so this is a test for
  // a prefix. The slash keeps "character7/" from matching a name such as "character70/".
  EXPECT_EQ(picture(incoming).rfind("character7/", 0), 0u) << picture(incoming);
  EXPECT_EQ(picture(outgoing).rfind("character10/", 0), 0u) << picture(outgoing);
  auto height = [](MenuStageScript::Racer& r) { return r.sprite->transform().position().y; };
  float start = height(incoming);
  // Stops in the middle of the change: the old racer is gone, while the new one is more than half
  // visible and has not finished rising. The 30 frames further down let it arrive.
  game.Frames(14);
  EXPECT_LE(outgoing.alpha, 0.0f);
  EXPECT_GT(incoming.alpha, 0.5f);
  float halfway = height(incoming);
  EXPECT_GT(halfway, start) << "rising from below";
  game.Frames(30);
  EXPECT_EQ(incoming.alpha, 1.0f);
  EXPECT_GT(height(incoming), halfway);
  EXPECT_TRUE(menu.Shown(entry + "Selected"));

  // Owned now: a tap wears it again without paying; the selected one changes nothing.
  before = prefs.ToJson();
  ASSERT_TRUE(menu.Tap("Skin7"));
  EXPECT_TRUE(menu.Popups().empty());
  EXPECT_EQ(prefs.ToJson(), before);

  // Hands the same way: hand 3 needs Bronze 2 and 200 gems.
  ASSERT_TRUE(menu.Tap("Hands"));
  ASSERT_TRUE(menu.Tap("Hand3"));
  ASSERT_TRUE(menu.Tap("BuyButton"));
  EXPECT_EQ(prefs.GetInt(PrefKeys::CURRENT_HAND, 0), 3);
  EXPECT_EQ(prefs.GetInt(PrefKeys::GEMS, 0), 100);
  // Storing the choice is not enough; the racer on the stage must wear the new hand on each of its
  // arms.
  for (DynamicHand* arm : stage.racer(0).hands)
    EXPECT_EQ(arm->_hand_index, 3);
  // Too few gems for the next: the dialog stays and the shop is offered.
  before = prefs.ToJson();
  ASSERT_TRUE(menu.Tap("Hand5"));
  ASSERT_TRUE(menu.Tap("BuyButton"));
  EXPECT_EQ(menu.Popups(), (Names{"ConfirmBuy", "GetMore"}));
  EXPECT_EQ(prefs.ToJson(), before);
}

// The 5000 coins are spent to the last one, so a balance of 0 shows the whole price was taken.
TEST(Prestige, ALevelBoughtWithCoinsRaisesTheShopsPacksAndIsExplained) {
  HeadlessGame game;
  MenuDriver menu(game);
  menu.Returning();
  PreferenceStore& prefs = game.app().prefs();
  prefs.SetInt(PrefKeys::MONEY, 5000);
  game.Frames(40);
  ASSERT_TRUE(menu.Tap("PrestigeButton"));
  ASSERT_TRUE(menu.Tap("BuyButton"));
  EXPECT_EQ(prefs.GetInt(PrefKeys::PRESTIGE, 0), 1);
  EXPECT_EQ(prefs.GetInt(PrefKeys::MONEY, 0), 0);
  EXPECT_EQ(menu.OnDisk(PrefKeys::PRESTIGE), 1);
  // The board shows the coin value, not the stored count of bought levels. One bought level makes
  // it 2.
  EXPECT_EQ(menu.TextOf("SubMenus/PrestigeMenu/Board/TotalPrestigeLevel"), "2");

  ASSERT_TRUE(menu.Tap("Info"));
  EXPECT_EQ(menu.Popups(), (Names{"PrestigeMenu", "PrestigeExplanation"}));
  const std::string pages = "SubMenus/PrestigeExplanation/Board/";
  EXPECT_EQ(menu.TextOf(pages + "PrestigeTotal/Figure"), "Your coin level: 2");
  const char* order[] = {"PrestigeTotal", "PrestigeBase", "PrestigeLeague", "PrestigeBoost"};
  // Checks all four pages at each step, 16 checks in all, so a page left open behind the next one
  // is caught. Next is tapped after the last page as well, and that tap closes the explanation,
  // leaving only PrestigeMenu.
  for (const char* page : order) {
    for (const char* shown : order) {
      EXPECT_EQ(menu.Shown(pages + shown), shown == page) << "on " << page << ": " << shown;
    }
    ASSERT_TRUE(menu.Tap("Next"));
  }
  EXPECT_EQ(menu.Popups(), Names{"PrestigeMenu"});
  menu.Press(Key::Escape);
  ASSERT_TRUE(menu.Tap("ShopButton"));
  // 4000 coins times the coin value of 2.
  EXPECT_EQ(menu.TextOf("Panels/ShopPanel/Board/Content/buy_coins1/EarnText"), "8000");
}

}  // namespace
}  // namespace vantrel::testing
