/*
 * Plays the main menu the way a user would, in a headless game: finger and key events are queued,
 * frames are advanced, and the resulting scene, popups, panels and preferences are read back.
 * Input takes effect only as frames run, so the helpers queue an event, step the game and then let
 * it settle before the test looks. Tests that need a known player write preferences before running
 * frames, and those about restarts open several games in turn on one data folder. Several checks
 * go through the static pointers to the game data, race, menu and time-trial scripts, so tests
 * wait for a scene or pointer before using it. The last tests need no running game: they check the
 * league bar's arithmetic and the parser for UI scripts.
 */
#include <gtest/gtest.h>
#include "build_paths.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "economy/loot_box_data.h"
#include "economy/ropes_data.h"
#include "menus/main_menu_script.h"
#include "menus/menu_navigation.h"
#include "menus/time_trial_script.h"
#include "menus/token_bar_script.h"
#include "menus/ui_script.h"
#include "platform/files.h"
#include "platform/game_object.h"
#include "platform/image/png_codec.h"
#include "platform/input/input.h"
#include "platform/system_services.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "race/game_script.h"
#include "race/ghost_runs.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"
#include "support/headless_game.h"
#include "support/temp_dir.h"
#include "support/test_maps.h"

namespace vantrel::testing {
namespace {

// Press and release are queued in separate frames, so the game sees a finger that was down for one
// frame. Only one frame follows the release, which lets a caller watch what happens right after a
// tap. The point is used as given, with no check that anything there can be reached.
void TapAt(HeadlessGame& game, Vec2 at) {
  game.app().input().Queue(InputEvent::Finger(InputEvent::Type::FingerDown, 1, at));
  game.Frames(1);
  game.app().input().Queue(InputEvent::Finger(InputEvent::Type::FingerUp, 1, at));
  game.Frames(1);
}

// A player's tap on what the menu shows under that name or text; fails when nothing reachable
// is there.
void Tap(HeadlessGame& game, const std::string& name) {
  // FindTapTarget fills this with its reason for refusing, which becomes the failure message. The
  // assertion returns from this helper alone, so after a failed tap the calling test carries on
  // with its next line.
  std::string why;
  auto target = ui_view::FindTapTarget(game.app(), name, &why);
  ASSERT_TRUE(target) << why;
  TapAt(game, target->center);
  // Gives dialogs and panels time to open or close before the caller checks them; a test that must
  // see the frames in between uses TapAt instead.
  game.Frames(30);
}

// The key is held for one frame, and twenty more let the menu react before the caller looks.
void Press(HeadlessGame& game, Key key) {
  game.app().input().Queue(InputEvent::KeyDown(key));
  game.Frames(1);
  game.app().input().Queue(InputEvent::KeyUp(key));
  game.Frames(20);
}

// The scene's object at `path`; the test stops when the scene has none.
GameObject& Object(HeadlessGame& game, const char* path) {
  GameObject* o = game.app().scenes().Find(path);
  // A fatal gtest assertion cannot be used in a function that returns a value, so a missing object
  // is reported by throwing, which ends the test.
  if (!o) throw std::runtime_error(std::string("no object ") + path);
  return *o;
}

// Unlike Tap, this does not ask whether the object can be reached, so it also gives the position
// of a button that a dialog covers. A missing object is recorded as a failure and yields the zero
// point.
Vec2 CenterOf(HeadlessGame& game, const char* path) {
  GameObject* o = game.app().scenes().Find(path);
  EXPECT_NE(o, nullptr) << path;
  return o ? o->GetComponent<RectTransform>()->ScreenCenter() : Vec2{};
}

// The names come in stacking order with the front dialog last: Settings with Quality opened over
// it reads as SettingsMenu, QualityMenu.
std::vector<std::string> Popups(HeadlessGame& game) {
  return ui_view::Dump(game.app())["popups"].get<std::vector<std::string>>();
}

using Names = std::vector<std::string>;

// A returning player: terms accepted and a name chosen, so no first-run dialog opens.
void Returning(HeadlessGame& game) {
  // Tests call this before running their first frames, so the menu finds the values already set
  // when it looks for first-run dialogs.
  game.app().prefs().SetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 1);
  game.app().prefs().SetInt(PrefKeys::CHANGED_NAME, 1);
  game.app().prefs().SetInt(PrefKeys::FINISHED_TUTORIAL, 1);
}

std::string ActiveScene(HeadlessGame& game) {
  return game.app().scenes().active_scene().name();
}

// A player starting the game for the first time (or, with a folder, again without having
// finished the tutorial).
HeadlessGame::Options NewPlayer(std::filesystem::path data_dir = {}) {
  // Passing the same folder to a later game lets it find the preferences an earlier one left.
  HeadlessGame::Options o;
  o.data_dir = std::move(data_dir);
  o.finished_tutorial = false;
  return o;
}

// A new player's first start opens the tutorial race; leaving it unfinished comes back here.
void LeaveTheTutorial(HeadlessGame& game) {
  // The scene can be active before its GameScript has registered itself, so both are awaited;
  // ExitToMenu is called through that static pointer.
  ASSERT_TRUE(game.FramesUntil([&] { return ActiveScene(game) == "MainScene"; }));
  ASSERT_TRUE(game.FramesUntil([&] { return GameScript::_game_script != nullptr; }));
  game.Frames(5);
  GameScript::_game_script->ExitToMenu();
  ASSERT_TRUE(game.FramesUntil([&] { return ActiveScene(game) == "MainMenuScene"; }));
}

// Three games run one after another on a single data folder. The braces end each of the first two
// before the next starts, so every start reads what the previous run left behind.
TEST(MainMenu, ANewPlayerGoesStraightIntoTheTutorialOnceARunUntilItIsFinished) {
  // Declared ahead of the games so that it is destroyed after them and the folder outlives its
  // users.
  TempDir data;
  {
    HeadlessGame game(NewPlayer(data.path()));
    ASSERT_TRUE(game.FramesUntil([&] { return ActiveScene(game) == "MainScene"; }));
    ASSERT_TRUE(game.FramesUntil([&] { return GameScript::_game_script != nullptr; }));
    game.Frames(5);
    GameData& g = game.game_data();
    // The tutorial is an ordinary multiplayer race on level 1; what sets it apart is the race
    // script's own flag.
    EXPECT_EQ(g._level, 1);
    EXPECT_EQ(g._game_mode, GameData::GameMode::Multiplayer);
    EXPECT_FALSE(g._boss_level);
    EXPECT_TRUE(GameScript::_game_script->_tutorial);
    // Left unfinished: the menu opens and stays for the rest of this run of the game.
    GameScript::_game_script->ExitToMenu();
    ASSERT_TRUE(game.FramesUntil([&] { return ActiveScene(game) == "MainMenuScene"; }));
    // Leaves the menu enough frames to start the tutorial a second time if it were going to, so
    // the scene check after it means something.
    game.Frames(60);
    EXPECT_EQ(ActiveScene(game), "MainMenuScene");
    GameData::LevelChoice choice;
    GameData::ChooseNextLevel(game.app().prefs(), choice);
    EXPECT_EQ(choice.level, 1) << "the next race is still the tutorial";
  }
  {
    // The next start of the game tries again.
    HeadlessGame game(NewPlayer(data.path()));
    ASSERT_TRUE(game.FramesUntil([&] { return ActiveScene(game) == "MainScene"; }));
    // Once finished, the menu opens as usual.
    game.app().prefs().SetInt(PrefKeys::FINISHED_TUTORIAL, 1);
    GameScript::_game_script->ExitToMenu();
    ASSERT_TRUE(game.FramesUntil([&] { return ActiveScene(game) == "MainMenuScene"; }));
  }
  // The finished flag written in the second run is found here, so this start stays in the menu and
  // the next race is no longer level 1.
  HeadlessGame game(NewPlayer(data.path()));
  game.Frames(60);
  EXPECT_EQ(ActiveScene(game), "MainMenuScene");
  GameData::LevelChoice choice;
  GameData::ChooseNextLevel(game.app().prefs(), choice);
  EXPECT_NE(choice.level, 1);
}

// Level 1 is the game's own file, but a disk can spoil it: the first start goes into the
// tutorial, which tells the player what is wrong with which file and goes back to the menu,
// where the player stays (the menu does not run into the same wall again).
TEST(MainMenu, ABrokenLevelOneFileIsToldAndTheMenuOpens) {
  // The shipped level is the raw material, so two of the broken variants differ from a working
  // file in one respect only.
  std::optional<std::string> level1 =
      Files::ReadAllBytes(std::filesystem::path(VANTREL_SOURCE_DIR) / "assets/levels/level1.tmj");
  ASSERT_TRUE(level1);
  std::string without_start = *level1;
  std::size_t start = without_start.find("\"Start\"");
  ASSERT_NE(start, std::string::npos);
  // Both quoted words are seven characters long, so the swap keeps the file's length and syntax
  // and takes away just the name the loader looks for.
  without_start.replace(start, 7, "\"Begin\"");
  // One way to spoil the file: the label for failure output, the bytes to write, and a fragment
  // the player's message must contain.
  struct Broken {
    const char* what;
    std::string text;
    const char* says;
  };
  // The first two cannot be read as a map, so the message has to name the file; the third reads
  // well but lacks an object, so the message has to name that object.
  const Broken cases[] = {
      {"cut off halfway", level1->substr(0, level1->size() / 2), "level1.tmj"},
      {"not a map at all", "\x89PNG\r\n\x1a\n not a level", "level1.tmj"},
      {"no start", without_start, "\"Start\""},
  };
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case holds nothing but the spoiled level, so no case sees another's
    // file.
    TempDir assets;
    ASSERT_TRUE(Files::CreateDirectories(assets.path() / "levels"));
    ASSERT_TRUE(Files::WriteAllBytes(assets.path() / "levels/level1.tmj", c.text));
    HeadlessGame::Options o = NewPlayer();
    // Puts the folder ahead of the game's own assets, so the spoiled level is the one that gets
    // loaded.
    o.assets_first = {assets.path()};
    HeadlessGame game(o);
    // Looks the box up anew on each call, because the game data may not exist yet in the first
    // frames. The box hangs under the game data's object, not under a scene, which is how it can
    // outlast the change from race to menu.
    auto dialog = [] {
      return GameData::game_data ? GameData::game_data->game_object().Find("Canvas/DialogBox")
                                 : nullptr;
    };
    ASSERT_TRUE(game.FramesUntil([&] { return dialog() && dialog()->ActiveInHierarchy(); }));
    EXPECT_EQ(game.game_data()._level, 1) << "it was the tutorial's race";
    // Waiting for the race script to be gone as well as for the menu scene makes sure the failed
    // race has been torn down before the menu is watched.
    ASSERT_TRUE(game.FramesUntil([&] {
      return ActiveScene(game) == "MainMenuScene" && GameScript::_game_script == nullptr;
    }));
    game.Frames(60);
    EXPECT_EQ(ActiveScene(game), "MainMenuScene") << "no second try in this run";
    EXPECT_TRUE(dialog()->ActiveInHierarchy()) << "the message stays until the player closes it";
    // Read after the scene change, so this also proves that the message itself survived it.
    const std::string& told = dialog()->Find("Box/Text")->GetComponent<Text>()->text;
    EXPECT_NE(told.find("Level 1 cannot be loaded"), std::string::npos) << told;
    EXPECT_NE(told.find(c.says), std::string::npos) << told;
    // A tutorial that could not be loaded must not count as finished, or the next start would skip
    // it.
    EXPECT_EQ(game.app().prefs().GetInt(PrefKeys::FINISHED_TUTORIAL, 0), 0);
  }
}

TEST(MainMenu, ANewPlayerAcceptsTheTermsAndThenNamesThemselves) {
  HeadlessGame game(NewPlayer());
  LeaveTheTutorial(game);
  game.Frames(40);
  // Only the terms are open at this point; the name dialog has to wait its turn until they are
  // accepted.
  EXPECT_EQ(Popups(game), Names{"PrivacyPolicyAgree"});
  // The player already has a name before choosing one; it is kept to compare with what the name
  // dialog offers.
  std::string name = game.app().prefs().GetString(PrefKeys::PLAYER_NAME);
  EXPECT_FALSE(name.empty());
  // The terms cover the menu: nothing behind them can be pressed.
  TapAt(game, CenterOf(game, "Panels/PlayPanel/NextLevel/PlayLevel/Play"));
  // The tap above goes to bare coordinates on purpose: Tap looks for a reachable target and would
  // fail on a covered button before anything was tried.
  game.Frames(30);
  EXPECT_EQ(game.app().scenes().active_scene().name(), "MainMenuScene");
  // Back does not skip them.
  Press(game, Key::Escape);
  EXPECT_EQ(Popups(game), Names{"PrivacyPolicyAgree"});

  Tap(game, "Agree");
  EXPECT_EQ(game.app().prefs().GetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 0), 1);
  EXPECT_EQ(Popups(game), Names{"ChangeNameMenu"});
  auto* field = Object(game, "SubMenus/ChangeNameMenu/Board/InputField").GetComponent<InputField>();
  EXPECT_EQ(field->text, name) << "the dialog starts from the name the player has";
  // Sets the field directly instead of queueing keystrokes, so this covers what OK does with the
  // text and not the typing.
  field->text = "Ann";
  Tap(game, "OK");
  EXPECT_EQ(game.app().prefs().GetString(PrefKeys::PLAYER_NAME), "Ann");
  // OK stores the name and also marks it as chosen, the flag that Returning sets to keep this
  // dialog away.
  EXPECT_EQ(game.app().prefs().GetInt(PrefKeys::CHANGED_NAME, 0), 1);
  EXPECT_TRUE(Popups(game).empty());
  // The dimming behind the dialogs has to go with the last of them.
  EXPECT_FALSE(Object(game, "SubMenus/UIFade").active_self());
  // The label on the play panel must follow the new name at once, without the menu being reloaded.
  auto* shown =
      game.app().scenes().Find("Panels/PlayPanel/League/PlayerName")->GetComponent<Text>();
  EXPECT_EQ(shown->text, "Ann");
}

// Back works on the front dialog: two presses unwind Quality and then Settings. With nothing open,
// the next press opens the exit dialog, one more closes it, and another opens it again for Cancel
// to dismiss.
TEST(MainMenu, BackClosesTheFrontDialogAndOpensTheExitDialogOnce) {
  HeadlessGame game;
  Returning(game);
  game.Frames(40);
  ASSERT_TRUE(Popups(game).empty());
  Tap(game, "SettingsButton");
  Tap(game, "QualityButton");
  // The extra parentheses are needed because the preprocessor would otherwise split the macro's
  // arguments at the comma inside the braces.
  EXPECT_EQ(Popups(game), (Names{"SettingsMenu", "QualityMenu"}));
  Press(game, Key::Escape);
  EXPECT_EQ(Popups(game), Names{"SettingsMenu"});
  Press(game, Key::Escape);
  EXPECT_TRUE(Popups(game).empty());
  EXPECT_FALSE(Object(game, "SubMenus/UIFade").active_self());
  Press(game, Key::Escape);
  Press(game, Key::Escape);
  EXPECT_TRUE(Popups(game).empty()) << "a second Back closes the exit dialog";
  Press(game, Key::Escape);
  EXPECT_EQ(Popups(game), Names{"ExitMenu"});
  Tap(game, "Cancel");
  EXPECT_TRUE(Popups(game).empty());
  EXPECT_FALSE(game.app().quitting());
}

// Keyboard and gamepad: arrows move the highlight among what a tap could reach, so an open
// dialog holds it; Return presses it.
TEST(MainMenu, ArrowsMoveTheSelectionInsideTheOpenDialogAndReturnPressesIt) {
  HeadlessGame game;
  Returning(game);
  game.Frames(40);
  Tap(game, "SettingsButton");
  auto* navigation = Object(game, "Navigation").GetComponent<MenuNavigation>();
  ASSERT_NE(navigation, nullptr);
  GameObject& dialog = Object(game, "SubMenus/SettingsMenu");
  // The keys cover all four directions, and the check runs after every press, so a single step out
  // of the dialog to the menu behind it is caught.
  for (Key key : {Key::Down, Key::Right, Key::Down, Key::Left, Key::Up, Key::Down}) {
    Press(game, key);
    ASSERT_NE(navigation->selected(), nullptr);
    EXPECT_TRUE(navigation->selected()->IsDescendantOf(dialog)) << navigation->selected()->Path();
  }
  GameObject& frame = Object(game, "Navigation/Frame");
  EXPECT_TRUE(frame.active_self()) << "the highlight shows";
  // Around the selected button, not where the frame was made.
  auto* selected_rect = navigation->selected()->GetComponent<RectTransform>();
  auto* frame_rect = frame.GetComponent<RectTransform>();
  // The frame has to be centred on the button, within two units, and larger than it in both
  // directions so that it surrounds it.
  Vec2 gap = frame_rect->ScreenCenter() - selected_rect->ScreenCenter();
  EXPECT_LT(gap.Length(), 2.0f) << navigation->selected()->Path();
  EXPECT_GT(frame_rect->ScreenSize().x, selected_rect->ScreenSize().x);
  EXPECT_GT(frame_rect->ScreenSize().y, selected_rect->ScreenSize().y);
  std::string pressed = navigation->selected()->name();
  // Which button the arrows end on is left open. A switch changes a preference and a button for
  // another dialog changes the popups, so a change in either shows that Return pressed something.
  auto before = game.app().prefs().ToJson();
  auto popups = Popups(game);
  Press(game, Key::Return);
  EXPECT_TRUE(game.app().prefs().ToJson() != before || Popups(game) != popups)
      << "Return on " << pressed << " did nothing";
}

TEST(MainMenu, SettingsSwitchesFlipTheirPreferenceAndShowIt) {
  HeadlessGame game;
  Returning(game);
  game.Frames(40);
  Tap(game, "SettingsButton");
  // The label is the text expected after one tap, so each switch has to start out on.
  struct Case {
    const char* button;
    std::string_view key;
    int default_value;
    const char* shown_after;
  };
  for (const Case& c :
       {Case{"SoundButton", PrefKeys::SOUND, PrefDefaults::SOUND, "Sound: OFF"},
        Case{"MusicButton", PrefKeys::MUSIC, PrefDefaults::MUSIC, "Music: OFF"},
        Case{"GhostButton", PrefKeys::GHOST, PrefDefaults::GHOST, "Show My Ghost: OFF"}}) {
    SCOPED_TRACE(c.button);
    // Reading with the default covers a preference that was never written. All three must start at
    // 1, or the tap would turn them on and the OFF text would be wrong.
    ASSERT_EQ(game.app().prefs().GetInt(c.key, c.default_value), 1);
    Tap(game, c.button);
    EXPECT_EQ(game.app().prefs().GetInt(c.key, c.default_value), 0);
    EXPECT_TRUE(ui_view::IsShown(game.app(), c.shown_after));
  }
  Tap(game, "QualityButton");
  Tap(game, "TransparencyButton");
  // Written relative to the default, so the check holds whether transparency starts at 0 or at 1.
  EXPECT_EQ(game.app().prefs().GetInt(PrefKeys::TRANSPARENCY, PrefDefaults::TRANSPARENCY),
            1 - PrefDefaults::TRANSPARENCY);
}

// The selected rope's tokens towards its next level: a partly filled bar while more are needed,
// the upgrade look once there are enough.
TEST(MainMenu, TheTokenBarShowsTheRopesWayToItsNextLevel) {
  HeadlessGame game;
  Returning(game);
  PreferenceStore& prefs = game.app().prefs();
  // Set before the first frames, so the bar is already right when the menu opens and needs no
  // refresh.
  RopesData::SetRopeTokens(prefs, 0, 3);
  game.Frames(40);
  int need = RopesData::RopeTokensNextLevel(0, RopesData::RopeLevel(prefs, 0));
  // With a need of three or fewer the bar would be full, and the partly filled look could not be
  // checked.
  ASSERT_GT(need, 3);
  const char* bar = "Panels/PlayPanel/Modes/Rope/TokenBar";
  auto* script = Object(game, bar).GetComponent<TokenBarScript>();
  ASSERT_NE(script, nullptr);
  EXPECT_TRUE(ui_view::IsShown(game.app(), "3/" + std::to_string(need)));
  EXPECT_TRUE(
      Object(game, "Panels/PlayPanel/Modes/Rope/TokenBar/TokenRegularButton").active_self());
  auto* mask = Object(game, "Panels/PlayPanel/Modes/Rope/TokenBar/TokenRegularButton/Mask")
                   .GetComponent<RectTransform>();
  // The fill is drawn by narrowing the mask: its width is the full width times tokens over need.
  // If ten were needed, three tokens would leave it at three tenths.
  EXPECT_NEAR(mask->size_delta.x, script->_mask_width * 3.0f / static_cast<float>(need), 1e-3f);

  RopesData::SetRopeTokens(prefs, 0, need);
  // The tokens were changed behind the open panel's back; leaving for another tab and returning
  // makes the bar read them again.
  Tap(game, "SkinsButton");
  Tap(game, "ArenaButton");
  // The two looks are separate objects, and exactly one of them may be active.
  EXPECT_FALSE(
      Object(game, "Panels/PlayPanel/Modes/Rope/TokenBar/TokenRegularButton").active_self());
  EXPECT_TRUE(
      Object(game, "Panels/PlayPanel/Modes/Rope/TokenBar/TokenUpgradeButton").active_self());
  EXPECT_TRUE(ui_view::IsShown(game.app(), std::to_string(need) + "/" + std::to_string(need)));
}

// Prestige costs coins: with too few the purchase changes nothing, the wallet's coin shakes and
// the shop is offered.
TEST(MainMenu, BuyingPrestigeWithoutTheCoinsShakesTheWallet) {
  HeadlessGame game;
  Returning(game);
  game.Frames(40);
  PreferenceStore& prefs = game.app().prefs();
  // The test rests on the price being above what the wallet holds; otherwise the tap would buy.
  ASSERT_GT(GameData::PrestigeValue(prefs), prefs.GetInt(PrefKeys::MONEY, 0));
  Tap(game, "PrestigeButton");
  EXPECT_EQ(Popups(game), Names{"PrestigeMenu"});
  auto before = prefs.ToJson();
  GameObject& coin = Object(game, "MainMenuButtons/Money/buy_more_image1");
  std::string why;
  // Tap would let thirty frames pass and could miss the shake, so the target is looked up here and
  // the frames are stepped one at a time.
  auto buy = ui_view::FindTapTarget(game.app(), "BuyButton", &why);
  ASSERT_TRUE(buy) << why;
  TapAt(game, buy->center);
  float largest = 0.0f;
  for (int i = 0; i < 20; ++i) {
    game.Frames(1);
    // Keeps the peak of the scale, since a single sample could fall before or after the pop.
    largest = std::max(largest, coin.transform().local_scale.x);
  }
  EXPECT_GT(largest, 1.1f) << "the coin pops";
  auto* picture = coin.GetComponent<UIImage>();
  EXPECT_TRUE(picture && picture->current_sprite()) << "what pops is the coin the player sees";
  // Comparing the whole store catches a purchase that is only half undone, such as coins taken
  // without prestige given.
  EXPECT_EQ(prefs.ToJson(), before) << "nothing bought";
  // The prestige dialog stays, with the offer of the shop in front; it leads there.
  EXPECT_EQ(Popups(game), (Names{"PrestigeMenu", "GetMore"}));
  Tap(game, "Go to the shop");
  // Following the offer has to close both dialogs, not just the front one, or the shop would open
  // underneath the prestige dialog.
  EXPECT_TRUE(Popups(game).empty());
  EXPECT_EQ(ui_view::Dump(game.app())["panel"], "ShopPanel");
}

TEST(MainMenu, TheVersionLineNamesThePlayerOnceSignedIn) {
  HeadlessGame::Options options;
  options.backend = "embedded";
  HeadlessGame game(options);
  Returning(game);
  game.Frames(40);
  // The sign-in may end after the menu has opened; the line is written when the dialog opens.
  GameData* g = GameData::game_data;
  // The user ID stays empty until the sign-in ends. Opening the dialog earlier would write a
  // version line without it.
  ASSERT_TRUE(game.FramesUntil([g] { return g && !g->UserID().empty(); })) << "no sign-in";
  Tap(game, "SettingsButton");
  auto* version = Object(game, "SubMenus/SettingsMenu/Board/Version").GetComponent<Text>();
  // Only the two ends of the line are fixed here; whatever stands between them may change freely.
  EXPECT_TRUE(version->text.starts_with("VERSION-")) << version->text;
  EXPECT_TRUE(version->text.ends_with("-" + g->UserID())) << version->text;
}

TEST(MainMenu, EveryTabShowsItsPanelAndTheLastOneComesBack) {
  TempDir data;
  {
    HeadlessGame game(data.path());
    Returning(game);
    game.Frames(40);
    EXPECT_EQ(ui_view::Dump(game.app())["panel"], "PlayPanel");
    // The order matters at the end of the test: the time-trial tab comes last, so it is the one
    // the next game has to open on.
    for (auto [tab, panel] : {std::pair{"SkinsButton", "SkinsPanel"},
                              {"ShopButton", "ShopPanel"},
                              {"FriendsButton", "FriendsPanel"},
                              {"TeamButton", "TeamPanel"},
                              {"TimeTrialButton", "TimeTrialPanel"}}) {
      SCOPED_TRACE(tab);
      Tap(game, tab);
      EXPECT_EQ(ui_view::Dump(game.app())["panel"], panel);
      EXPECT_FALSE(Object(game, "Panels/PlayPanel").ActiveInHierarchy());
    }
    // Writes the preferences out before this game goes away, so the second one finds both the last
    // tab and the returning player's flags.
    game.app().prefs().Save();
  }
  HeadlessGame again(data.path());
  again.Frames(40);
  EXPECT_EQ(ui_view::Dump(again.app())["panel"], "TimeTrialPanel");
}

TEST(MainMenu, PlayGoesThroughTheRopeChoiceIntoARatedRaceOnAShippedLevel) {
  HeadlessGame game;
  Returning(game);
  game.Frames(40);
  Tap(game, "PLAY");
  EXPECT_EQ(ui_view::Dump(game.app())["panel"], "RopesPanel");
  // Double taps on the way out start one race.
  std::string why;
  // The target is looked up once and its position is tapped twice, because the button may no
  // longer be reachable when the second tap arrives.
  auto race = ui_view::FindTapTarget(game.app(), "RACE!", &why);
  ASSERT_TRUE(race) << why;
  TapAt(game, race->center);
  TapAt(game, race->center);
  GameData& g = game.game_data();
  // Mode and level are already settled when the button is pressed, before the race scene loads.
  // Either of the two levels is accepted.
  EXPECT_EQ(g._game_mode, GameData::GameMode::Multiplayer);
  EXPECT_TRUE(g._level == 2 || g._level == 3) << g._level;
  ASSERT_TRUE(game.FramesUntil(
      [&] { return game.app().scenes().active_scene().name() == "MainScene"; }, 20.0));

  // The race enters with the swipe: the frozen menu is cut away behind the turning rope.
  GameObject* canvas = game.app().scenes().FindWithTag("MainCanvas");
  ASSERT_NE(canvas, nullptr);
  GameObject* mask = canvas->FindChild("ScreenMask");
  GameObject* wedge = canvas->FindChild("RopeTransition");
  ASSERT_TRUE(mask && wedge);
  // Steps into the middle of the swipe, where both its parts are on screen and the cut is about
  // half done.
  game.Frames(20);
  ASSERT_TRUE(mask->active_self());
  ASSERT_TRUE(wedge->active_self());
  auto* picture = mask->FindChild("Screen")->GetComponent<UIImage>();
  EXPECT_NE(picture->current_sprite(), nullptr) << "the old screen's picture";
  float fill = picture->fill_amount;
  float turn = wedge->transform().local_rotation;
  EXPECT_LT(fill, 0.65f);
  EXPECT_GT(fill, 0.35f);
  // The rope turns with the edge of the cut: a fill of 0.5 gives 0 degrees and 0.6 gives -36. If
  // the two drifted apart, the edge would show beside the rope.
  EXPECT_NEAR(turn, fill * -360.0f + 180.0f, 0.01f);
  game.Frames(20);
  EXPECT_LT(picture->fill_amount, fill) << "the wedge moves on";
  game.Frames(40);
  // Eighty frames after the canvas was found, the overlay must be gone and the loading flag
  // cleared.
  EXPECT_FALSE(mask->active_self());
  EXPECT_FALSE(wedge->active_self());
  EXPECT_FALSE(g._loading_scene);
}

// The Trials tab's way into the map editor: the editor opens on the player's pictures, and Back
// comes home to the menu.
TEST(MainMenu, MakeAMapOpensTheEditorOnThePlayersPictures) {
  TempDir pictures;
  // A blank picture is enough, since the editor only has to list it.
  ASSERT_TRUE(
      Files::WriteAllBytes(pictures.path() / "sketch.png", *PngCodec::Encode(Image(64, 48))));
  HeadlessGame game(HeadlessGame::Options{
      {}, "MainMenuScene", "offline", {"pictures_folder=" + pictures.path().string()}});
  Returning(game);
  game.Frames(40);
  Tap(game, "TimeTrialButton");
  Tap(game, "MakeMapButton");
  ASSERT_TRUE(game.FramesUntil(
      [&] { return game.app().scenes().active_scene().name() == "CreateMapScene"; }, 20.0));
  game.Frames(30);
  std::string why;
  // An entry's label is the file name, three spaces and the folder's name in brackets. Finding it
  // as a tap target shows that it is on screen and can be chosen.
  EXPECT_TRUE(ui_view::FindTapTarget(
      game.app(), "sketch.png   (" + pictures.path().filename().string() + ")", &why))
      << why;
  Tap(game, "Back");
  EXPECT_TRUE(game.FramesUntil(
      [&] { return game.app().scenes().active_scene().name() == "MainMenuScene"; }, 20.0));
}

// Once a race is on its way, the menu takes no more: taps on its buttons and Back during the
// scene change open nothing, and the race comes in.
TEST(MainMenu, TapsAndBackDuringTheSceneChangeOpenNothing) {
  HeadlessGame game;
  Returning(game);
  game.Frames(40);
  // Taken while the menu is still at rest, so that the later taps need no lookup that might refuse
  // a blocked button.
  Vec2 settings = CenterOf(game, "MainMenuButtons/SettingsButton");
  Tap(game, "PLAY");
  std::string why;
  auto race = ui_view::FindTapTarget(game.app(), "RACE!", &why);
  ASSERT_TRUE(race) << why;
  TapAt(game, race->center);
  // Each round runs four frames, two for the tap and two for Back. The keys are queued by hand
  // because Press would add twenty frames and run past the scene change.
  for (int i = 0; i < 3; ++i) {
    TapAt(game, settings);
    game.app().input().Queue(InputEvent::KeyDown(Key::Escape));
    game.Frames(1);
    game.app().input().Queue(InputEvent::KeyUp(Key::Escape));
    game.Frames(1);
    // Once the menu scene is gone, the popups no longer say anything about it.
    if (game.app().scenes().active_scene().name() != "MainMenuScene") break;
    EXPECT_TRUE(Popups(game).empty()) << "frame " << i;
  }
  ASSERT_TRUE(game.FramesUntil(
      [&] { return game.app().scenes().active_scene().name() == "MainScene"; }, 20.0));
  // Back must not have reached the exit path while the race was loading.
  EXPECT_FALSE(game.app().quitting());
}

// Tells a label that is switched off, "<hidden>", from one that is shown but empty, "". A child
// that does not exist also reads as hidden, so a misspelt name can satisfy a check for a hidden
// label.
std::string CardText(HeadlessGame& game, int level, const char* child) {
  GameObject& card = Object(
      game,
      ("Panels/TimeTrialPanel/TimeTrial/ScrollView/Content/Level" + std::to_string(level)).c_str());
  GameObject* o = card.FindChild(child);
  return o && o->active_self() ? o->GetComponent<Text>()->text : "<hidden>";
}

// The time-trial tab lists every level: a locked one says which league opens it and refuses a
// tap, an open one shows its name and the best time to beat, and starts on its level.
TEST(MainMenu, TheTimeTrialTabLocksLevelsByLeagueAndStartsAnOpenOne) {
  HeadlessGame game;
  Returning(game);
  // A best run of level 2 with rope 0 (the header is what the list reads).
  WriteRun(game.data_dir() / "replays" / "BestV22_0.dat",
           StraightRun({0, 0}, {0.1f, 0}, 20, 23.45f), {"Me"});
  // The run file above is written before these frames, so it is there when the opening menu fills
  // the list.
  game.Frames(40);
  Tap(game, "LEVELS");
  ASSERT_EQ(ui_view::Dump(game.app())["panel"], "TimeTrialPanel");
  // Bronze 1 opens nothing yet: level 3 needs Bronze 2, level 15 Platinum 2.
  ASSERT_EQ(GameData::LevelLeagueRequired(3), 2);
  // Leagues are plain numbers here: 2 is the one shown as Bronze-2 and 11 the one shown as
  // Platinum-2.
  ASSERT_EQ(GameData::LevelLeagueRequired(15), 11);
  EXPECT_EQ(CardText(game, 3, "LockText"), "Reach league Bronze-2 to unlock");
  EXPECT_EQ(CardText(game, 15, "LockText"), "Reach league Platinum-2 to unlock");
  EXPECT_EQ(CardText(game, 3, "LevelName"), "");
  EXPECT_EQ(CardText(game, 2, "BestTime"), "<hidden>") << "a locked level shows no time";
  // The same pointer is read again after the list is refilled, so this relies on UpdateLevels
  // changing the cards in place and not building new ones.
  auto* picture = Object(game, "Panels/TimeTrialPanel/TimeTrial/ScrollView/Content/Level3/Image")
                      .GetComponent<UIImage>();
  EXPECT_EQ(picture->color, TimeTrialScript::LOCKED_TINT);
  EXPECT_EQ(picture->sprite, GameData::LevelPreviewAssetString(3));
  Tap(game, "Level3");
  EXPECT_EQ(ui_view::Dump(game.app())["panel"], "TimeTrialPanel") << "refused below its league";

  // In Bronze 2 (the list is filled as the menu opens; here it is filled again at once).
  game.app().prefs().SetInt(PrefKeys::LEAGUE, 2);
  TimeTrialScript::_time_trial_script->UpdateLevels();
  EXPECT_EQ(CardText(game, 3, "LockText"), "<hidden>");
  EXPECT_EQ(CardText(game, 3, "LevelName"), "Inca Mountains");
  EXPECT_EQ(CardText(game, 2, "BestTime"), "Best " + GameData::TimeToText(23.45f));
  EXPECT_EQ(CardText(game, 3, "BestTime"), "<hidden>") << "no run of level 3 yet";
  // The new league 2 is still below the 11 this level needs, so only part of the list opens.
  EXPECT_EQ(CardText(game, 15, "LockText"), "Reach league Platinum-2 to unlock");
  EXPECT_EQ(picture->color, Color::White());
  Tap(game, "Level3");
  EXPECT_EQ(ui_view::Dump(game.app())["panel"], "RopesPanel");
  Tap(game, "RACE!");
  // The way into the rope choice decides the mode: a level card gives a time trial on that very
  // level, where the Play button gives a multiplayer race on a level picked by the game.
  EXPECT_EQ(game.game_data()._game_mode, GameData::GameMode::TimeTrial);
  EXPECT_EQ(game.game_data()._level, 3);
  game.Frames(60);
  EXPECT_EQ(game.app().scenes().active_scene().name(), "MainScene");
}

TEST(MainMenu, APictureWaitsUntilThePrivacyPolicyIsAccepted) {
  TempDir pictures;
  std::filesystem::path map = pictures.path() / "map.png";
  ASSERT_TRUE(WriteTestMap(map));
  HeadlessGame game(NewPlayer());
  // Handed over before any frame has run, as when the game is started with a file.
  game.app().system().HandOverFile(map);
  // A new player's tutorial comes first; the picture waits through it too.
  LeaveTheTutorial(game);
  game.Frames(40);
  EXPECT_EQ(Popups(game), Names{"PrivacyPolicyAgree"});
  EXPECT_TRUE(game.app().system().has_handed_over_file()) << "the map waits";
  Tap(game, "Agree");
  game.Frames(60);
  // Accepting the terms is enough to start the waiting map; neither the name dialog nor a further
  // tap stands in between.
  EXPECT_EQ(game.app().scenes().active_scene().name(), "MainScene");
  EXPECT_TRUE(game.game_data()._user_map);
  // The file has to be taken exactly once, or the menu would start the same map again on the next
  // visit.
  EXPECT_FALSE(game.app().system().has_handed_over_file());
}

TEST(MainMenu, APictureThatIsNotAMapOpensTheMapEditor) {
  TempDir pictures;
  std::filesystem::path picture = pictures.path() / "holiday.png";
  ASSERT_TRUE(WritePlainPicture(picture));
  HeadlessGame game;
  Returning(game);
  // Here the menu is already open when the picture arrives, unlike in the test before.
  game.Frames(20);
  game.app().system().HandOverFile(picture);  // dropped on the window
  game.Frames(60);
  EXPECT_EQ(game.app().scenes().active_scene().name(), "CreateMapScene");
  EXPECT_FALSE(game.game_data()._user_map);
  // The editor gets a path inside the game's data folder, not the one the picture was dropped
  // from.
  EXPECT_EQ(game.game_data()._user_map_path,
            (game.data_dir() / GameData::RECEIVED_PICTURE_NAME).string());
}

// Back from a won rated race: the bar grows to the new rating behind the flying trophies, the
// won chest flies into its slot, and the values become the next race's starting point.
TEST(MainMenu, BackFromARaceTheLeagueBarGrowsAndTheWonChestFliesIntoItsSlot) {
  // Starts in another scene so that the results of a race can be put in place before the menu
  // opens for the first time.
  HeadlessGame game(HeadlessGame::Options{{}, "CreateMapScene"});
  Returning(game);
  game.Frames(5);
  PreferenceStore& prefs = game.app().prefs();
  GameData& g = game.game_data();
  // The stored rating is already the new one, and the previous rating set below is the old one;
  // the bar has to count from 20 up to 60.
  prefs.SetInt(PrefKeys::RATING, 60);
  LootBoxData::GetNewLootBox(prefs, 0);
  g._previous_rating = 20;
  g._previous_league = prefs.GetInt(PrefKeys::LEAGUE, PrefDefaults::LEAGUE);
  g._new_lootbox_index = 0;
  g.LoadScene("MainMenuScene");
  ASSERT_TRUE(game.FramesUntil([] { return MainMenuScript::_main_menu != nullptr; }, 20.0));

  auto* rating = Object(game, "Panels/PlayPanel/League/LeagueRatingText").GetComponent<Text>();
  // The number after the slash is the target of the league the player was in before the race.
  std::string target = "/" + std::to_string(GameData::LeagueRating(g._previous_league));
  bool trophies_flew = false, grew_between = false;
  // Stops at the final text or after 600 frames, so a bar that never arrives fails the check below
  // instead of hanging the test.
  for (int frame = 0; frame < 600 && rating->text != "60" + target; ++frame) {
    game.Frames(1);
    for (std::size_t i = 0; i < Object(game, "MainMenuButtons/FlyingTrophies").child_count(); ++i)
      trophies_flew |= Object(game, "MainMenuButtons/FlyingTrophies").child(i).active_self();
    // Conversion stops at the slash, so a text such as "35/100" reads as 35.
    int shown = std::atoi(rating->text.c_str());
    // Strictly between the ends: a bar that jumped straight from 20 to 60 would leave this false.
    grew_between |= shown > 20 && shown < 60;
  }
  EXPECT_EQ(rating->text, "60" + target);
  EXPECT_TRUE(trophies_flew);
  EXPECT_TRUE(grew_between) << "the bar counts up rather than jumping";
  game.Frames(120);
  // The old value has caught up with the new, so the next visit to the menu has no growth to play
  // again.
  EXPECT_EQ(g._previous_rating, 60);
  // An index of -1 means that no chest is waiting to be shown.
  EXPECT_EQ(g._new_lootbox_index, -1) << "the chest has landed";
  EXPECT_TRUE(Object(game, "Panels/PlayPanel/LootBoxes/MenuLootBox0/Locked").active_self());
  EXPECT_FALSE(Object(game, "Panels/PlayPanel/LootBoxes/MenuLootBox0/Empty").active_self());
  game.Frames(60);
  EXPECT_FALSE(Object(game, "Panels/PlayPanel/LootBoxes/MenuLootBox0/Effects").active_self())
      << "the landing's burst is over";
}

TEST(MainMenu, TheLeagueBarShowsRatingTowardsTheTarget) {
  struct Case {
    int league, rating;
    float fill_min, fill_max;
  };
  // The drawn bar runs from about 0.1 when empty to 0.9 when full. One rating serves for two
  // cases: it fills league 1 and is the empty start of league 2, so progress is counted from the
  // previous league's target.
  for (const Case& c : {Case{1, 0, 0.09f, 0.11f}, Case{1, GameData::LeagueRating(1), 0.89f, 0.91f},
                        Case{2, GameData::LeagueRating(1), 0.09f, 0.11f}}) {
    float fill = MainMenuScript::BarFill(MainMenuScript::LeagueProgress(c.league, c.rating));
    EXPECT_GE(fill, c.fill_min) << c.league << " " << c.rating;
    EXPECT_LE(fill, c.fill_max) << c.league << " " << c.rating;
  }
  EXPECT_EQ(MainMenuScript::RatingLeagueText(1, 12),
            "12/" + std::to_string(GameData::LeagueRating(1)));
}

TEST(UiScript, MalformedLinesAreNamed) {
  struct Case {
    const char* script;
    const char* error_start;
  };
  for (const Case& c :
       {Case{"wait", "line 1:"}, Case{"wait x", "line 1:"},
        Case{"# fine\nbounce 3", "line 2: unknown command 'bounce'"}, Case{"tap", "line 1:"},
        Case{"drag 1,2 3,4", "line 1:"}, Case{"drag 1,2 3 4", "line 1:"},
        Case{"key NoSuchKey", "line 1: unknown key"}, Case{"key Escape 0", "line 1:"},
        Case{"screenshot", "line 1:"}, Case{"\n\nquit now", "line 3:"}}) {
    std::string error;
    EXPECT_FALSE(UiScript::Parse(c.script, &error)) << c.script;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the rest of the message free.
    EXPECT_EQ(error.rfind(c.error_start, 0), 0u) << c.script << " -> " << error;
  }
}

TEST(UiScript, CommandsReadTheirArguments) {
  std::string error;
  // Names may contain spaces and numbers. A number at the end of wait-for is its time limit, while
  // in "tap Level 3" it belongs to the name; a pair joined by a comma makes the tap go to a point.
  auto script = UiScript::Parse(
      "wait 3  # frames\n"
      "wait-for Sound: ON 2.5\n"
      "wait-for PLAY\n"
      "tap Level 3\n"
      "tap 960,540\n"
      "drag 10,20 30,40 5\n"
      "key Escape 2\n"
      "dump out/menu.json\n",
      &error);
  ASSERT_TRUE(script) << error;
  const auto& c = script->commands();
  ASSERT_EQ(c.size(), 8u);
  EXPECT_EQ(c[0].frames, 3);
  EXPECT_EQ(c[1].text, "Sound: ON");
  EXPECT_DOUBLE_EQ(c[1].seconds, 2.5);
  EXPECT_EQ(c[2].text, "PLAY");
  // Without a number at the end, the whole rest of the line is the text and the default limit
  // applies.
  EXPECT_DOUBLE_EQ(c[2].seconds, UiScript::DEFAULT_WAIT_SECONDS);
  EXPECT_EQ(c[3].kind, UiCommand::Kind::Tap);
  EXPECT_EQ(c[3].text, "Level 3");
  EXPECT_EQ(c[4].kind, UiCommand::Kind::TapAt);
  EXPECT_EQ(c[4].from, (Vec2{960, 540}));
  EXPECT_EQ(c[5].to, (Vec2{30, 40}));
  EXPECT_EQ(c[5].frames, 5);
  EXPECT_EQ(c[6].key, Key::Escape);
  EXPECT_EQ(c[6].frames, 2);
  EXPECT_EQ(c[7].text, "out/menu.json");
  EXPECT_EQ(c[7].line, 8);
}

}  // namespace
}  // namespace vantrel::testing
