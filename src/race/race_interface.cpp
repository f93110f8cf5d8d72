#include "race/race_interface.h"

#include <string>

#include "economy/flying_gem_script.h"
#include "economy/money_script.h"
#include "menus/menu_navigation.h"
#include "platform/animation/animator.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "race/endless_interface.h"
#include "race/fixed_joystick.h"
#include "race/flash_animator_script.h"
#include "race/game_script.h"
#include "race/joy_button_script.h"
#include "race/level_decorations.h"
#include "race/popup_text_script.h"
#include "race/race_boards.h"
#include "race/race_share_boards.h"
#include "race/race_touch_forwarder.h"
#include "race/race_tutorial_ui.h"
#include "race/race_ui_parts.h"
#include "race/start_race_script.h"

namespace vantrel {

using namespace race_ui;

namespace {

// A pointing hand whose fingertip (the pivot) is at `tip`, turned to point `rotation` degrees
// from straight up.
void HintHand(GameObject& parent, const char* name, Vec2 tip, float rotation) {
  GameObject& hand = Element(parent, name, {0.5f, 0.5f}, tip, {150.0f, 150.0f}, {0.47f, 1.0f});
  hand.transform().local_rotation = rotation;
  Picture(hand, "Race/hint_hand");
  hand.AddComponent<Animator>().controller = "HintHand";
  hand.SetActive(false);
}

void BuildControls(GameObject& canvas) {
  // The joystick bottom left; its touch area, larger and on top of it, takes the fingers.
  GameObject& stick = Element(canvas, "JoyStick", {0, 0}, {260, 250}, {360, 360});
  Picture(stick, "UI/Race/joystick_base");
  stick.AddComponent<CanvasGroup>().blocks_raycasts = false;
  auto& joystick = stick.AddComponent<FixedJoystick>();
  GameObject& handle = Element(stick, "Handle", {0.5f, 0.5f}, {0, 0}, {170, 170});
  Picture(handle, "UI/Race/joystick_handle");
  joystick.background = stick.GetComponent<RectTransform>();
  joystick.handle = handle.GetComponent<RectTransform>();
  GameObject& hints = FullScreen(stick, "TutorialHandClick");
  HintHand(hints, "HandClick1", {0, -105}, 0.0f);   // down: let the rope out
  HintHand(hints, "HandClick2", {0, 105}, 0.0f);    // up: pull it in
  HintHand(hints, "HandClick3", {-105, 0}, 90.0f);  // left
  HintHand(hints, "HandClick4", {105, 0}, -90.0f);  // right
  GameObject& zone = Element(canvas, "JoyStickHitZone", {0, 0}, {0, 0}, {820, 700}, {0, 0});
  Picture(zone, nullptr, true).color = Color::White().WithAlpha(0.0f);
  zone.AddComponent<JoyStickHotZoneScript>()._joystick = &joystick;

  // The rope button bottom right: its picture shows what a press does next.
  GameObject& button = Element(canvas, "JoyButton", {1, 0}, {-240, 240}, {300, 300});
  Picture(button, JoyButtonScript::FLY_BUTTON, true);
  button.AddComponent<CanvasGroup>();
  button.AddComponent<JoyButtonScript>();
  HintHand(button, "HandClick5", {0, 0}, 0.0f);

  GameObject& pause = Element(canvas, "Pause", {0, 1}, {100, -100}, {130, 130});
  Picture(pause, "UI/Race/pause", true);
  pause.AddComponent<Button>().listeners.push_back([] {
    if (GameScript* race = GameScript::_game_script) race->PauseGame();
  });
  pause.SetActive(false);
}

void BuildMoneyBar(GameObject& canvas) {
  GameObject& money = Element(canvas, "MoneyBar", {1, 1}, {-40, -40}, {380, 104}, {1, 1});
  SlicedPicture(money, "UI/Race/money_bar");
  GameObject& coin = Element(money, "coin_image", {0, 0.5f}, {58, 2}, {96, 96});
  Picture(coin, "coin_basic");
  GameObject& coins = Element(money, "coin_text", {0, 0.5f}, {122, 0}, {230, 80}, {0, 0.5f});
  Label(coins, "0", 54, Text::Align::Left);
  coins.AddComponent<Animator>().triggers = {"MoneyReceived"};
  GameObject& gems_bar = Element(money, "diamonds_container", {1, 0}, {0, -16}, {280, 92}, {1, 1});
  SlicedPicture(gems_bar, "UI/Race/money_bar");
  GameObject& gem = Element(money, "diamonds", {1, 0}, {-226, -62}, {84, 84});
  Picture(gem, "diamond");
  GameObject& gems = Element(money, "diamonds_text", {1, 0}, {-176, -62}, {160, 76}, {0, 0.5f});
  Label(gems, "0", 50, Text::Align::Left);
  gems.AddComponent<Animator>().triggers = {"MoneyReceived"};
  money.AddComponent<MoneyScript>();
}

void BuildPopups(GameObject& canvas) {
  GameObject& popups = Element(canvas, "PopupPlace", {0.5f, 1}, {0, -190}, {1200, 540}, {0.5f, 1});
  // Close lines, so a full field's finishers leave room for the podium below them.
  for (int i = 1; i <= 9; ++i) {
    GameObject& line = Element(popups, ("Text" + std::to_string(i)).c_str(), {0.5f, 1},
                               {0, -26.0f - 50.0f * static_cast<float>(i - 1)}, {1200, 48});
    Label(line, "", 40).color = {1.0f, 0.95f, 0.8f, 1.0f};
    line.AddComponent<PopupTextScript>();
  }
  // The race time at the top in the middle, the gap to the best run beneath it.
  GameObject& clock = Element(canvas, "RaceClock", {0.5f, 1}, {0, -70}, {420, 90});
  Label(clock, "", 68);
  GameObject& gap = Element(clock, "Gap", {0.5f, 0}, {0, -30}, {320, 60});
  Label(gap, "", 46);
  clock.SetActive(false);
  GameObject& place = Element(canvas, "CurrentPlace", {0, 1}, {190, -100}, {260, 110}, {0, 0.5f});
  Label(place, "", 72, Text::Align::Left).color = GOLD;
  place.AddComponent<Animator>().triggers = {"PopAndBackWeak"};
}

void BuildStartBoards(GameObject& canvas) {
  GameObject& waiting = FullScreen(canvas, "WaitingForPlayers");
  GameObject& waiting_text = Element(waiting, "Text", {0.5f, 0.5f}, {0, 0}, {1200, 120});
  Label(waiting_text, "", 56);
  GameObject& exit = Element(waiting, "Exit", {0, 1}, {160, -100}, {240, 110});
  Picture(exit, "UI/Race/button_red", true).type = UIImage::Type::Sliced;
  Label(FullScreen(exit, "Text"), "Exit", 48);
  exit.AddComponent<Button>().listeners.push_back([] {
    if (GameScript* race = GameScript::_game_script) race->WaitForPlayersExitButton();
  });
  exit.SetActive(false);

  // "Ready": a tap anywhere (or Space, Enter, a controller's A) starts the countdown.
  GameObject& ready = FullScreen(canvas, "Ready");
  Picture(ready, nullptr, true).color = {0.02f, 0.03f, 0.08f, 0.25f};
  ready.AddComponent<RaceTouchForwarder>().call = &GameScript::ReadyClicked;
  GameObject& panel = Element(ready, "Panel", {0.5f, 0.5f}, {0, 40}, {760, 330});
  SlicedPicture(panel, PANEL);
  GameObject& title = Element(panel, "Title", {0.5f, 0.5f}, {0, 45}, {700, 160});
  Label(title, "Ready", 130).color = GOLD;
  title.AddComponent<Animator>().controller = "HintHand";
  GameObject& hint = Element(panel, "Hint", {0.5f, 0.5f}, {0, -95}, {700, 70});
  Label(hint, "Tap to start", 46);
  BuildPlayerInfoList(ready);
  ready.AddComponent<ReadyBoardLayout>();
  ready.SetActive(false);

  // The countdown sits above the middle, where the character waits for it, and below the clock.
  GameObject& start = Element(canvas, "StartRace", {0.5f, 0.5f}, {0, 280}, {600, 260});
  start.AddComponent<Animator>().triggers = {"StartRace"};
  start.AddComponent<StartRaceScript>();
  GameObject& count = FullScreen(start, "Count");
  Label(count, "", 200).outline_width = 12.0f;
  start.SetActive(false);
}

// A round picture button (the sound and music switches) that calls the race controller.
GameObject& IconButton(GameObject& parent, const std::string& name, const char* sprite, Vec2 at,
                       void (GameScript::*action)()) {
  GameObject& button = Element(parent, name, {0.5f, 0.5f}, at, {130, 130});
  Picture(button, sprite, true);
  button.AddComponent<Button>().listeners.push_back([action] {
    if (GameScript* race = GameScript::_game_script) (race->*action)();
  });
  return button;
}

void BuildPauseBoard(GameObject& canvas) {
  // The dimmed race behind the board, shown with it; it takes the touches the board does not.
  GameObject& fade = FullScreen(canvas, "UIFade");
  Picture(fade, nullptr, true).color = {0.02f, 0.024f, 0.047f, 1.0f};
  Animator& fade_in = fade.AddComponent<Animator>();
  fade_in.triggers = {"UIFadeIn"};
  fade_in.unscaled_time = true;
  fade.SetActive(false);

  GameObject& board = FullScreen(canvas, "PauseBoard");
  board.AddComponent<CanvasGroup>();
  Animator& drop = board.AddComponent<Animator>();
  drop.triggers = {"PopupDrop"};
  drop.unscaled_time = true;
  GameObject& menu = Element(board, "PauseMenu", {0.5f, 0.5f}, {0, 0}, {720, 800});
  SlicedPicture(menu, PANEL);
  GameObject& title = Element(menu, "Title", {0.5f, 1}, {0, -90}, {640, 110});
  Label(title, "Paused", 84).color = GOLD;
  GameObject& layout = FullScreen(menu, "Layout");
  RaceButton(layout, "Resume", "Resume", "UI/Race/button_green", {0, 130}, {440, 110},
             [](GameScript& race) { race.ClosePauseMenu(); });
  RaceButton(layout, "Retry", "Retry", "UI/Race/button_green", {0, 0}, {440, 110},
             [](GameScript& race) { race.RetryTimetrialButton(); });
  RaceButton(layout, "Exit", "Exit", "UI/Race/button_red", {0, -130}, {440, 110},
             [](GameScript& race) { race.ExitPauseMenu(); });
  IconButton(menu, "MusicButton", "UI/Race/music_on", {-90, -275}, &GameScript::ChangeMusic);
  IconButton(menu, "SoundButton", "UI/Race/sound_on", {90, -275}, &GameScript::ChangeSound);
  BuildPausePreview(board);

  GameObject& sure = Element(board, "AreYouSure", {0.5f, 0.5f}, {0, 0}, {1000, 560});
  SlicedPicture(sure, PANEL);
  Label(Element(sure, "Text", {0.5f, 1}, {0, -170}, {900, 240}), "", 58);
  RaceButton(sure, "Yes", "Leave", "UI/Race/button_red", {-210, -170}, {360, 110},
             [](GameScript& race) { race.ExitPauseMenuConfirm(); });
  RaceButton(sure, "No", "Stay", "UI/Race/button_green", {210, -170}, {360, 110},
             [](GameScript& race) { race.ExitPauseMenuCancel(); });
  sure.SetActive(false);

  // Arrows and a pad's stick pick a button, Return or A presses it.
  GameObject& highlight = FullScreen(board, "Navigation");
  // Placed and sized over the picked button by its centre, like the menus' frame.
  GameObject& frame = Element(highlight, "Frame", {0.5f, 0.5f}, {0, 0}, {100, 100});
  SlicedPicture(frame, "UI/Menu/selection").raycast_target = false;
  frame.SetActive(false);
  board.AddComponent<MenuNavigation>()._frame = &frame;
  board.SetActive(false);
}

// The bonus run's time bar at the top in the middle, and the board that counts up the haul.
void BuildBonusRun(GameObject& canvas) {
  GameObject& run = FullScreen(canvas, "BonusRun");
  // Narrow enough to clear the money bar on a 4:3 screen.
  GameObject& frame = Element(run, "TimeBar", {0.5f, 1}, {0, -80}, {540, 76});
  SlicedPicture(frame, ROW);
  GameObject& bar = Element(frame, "BarMask2", {0.5f, 0.5f}, {0, 0}, {500, 44});
  UIImage& fill = Picture(bar, nullptr);
  fill.color = GOLD;
  fill.type = UIImage::Type::Filled;
  fill.fill_method = UIImage::FillMethod::Horizontal;
  LabelChild(frame, "Label", {0.5f, 0.5f}, {0, 0}, {500, 60}, 44, "");

  GameObject& board = FullScreen(run, "FinishBonusBoard");
  Picture(board, nullptr, true).color = {0.02f, 0.024f, 0.047f, 0.55f};
  GameObject& panel = Element(board, "Panel", {0.5f, 0.5f}, {0, 0}, {760, 620});
  SlicedPicture(panel, PANEL);
  Label(Element(panel, "Title", {0.5f, 1}, {0, -90}, {700, 120}), "Time's up!", 96).color = GOLD;
  struct Row {
    const char* name;
    const char* icon;
    const char* input;
    float y;
  };
  for (Row row : {Row{"CoinsRow", "coin_basic", "CoinsInput", 70},
                  Row{"GemsRow", "diamond", "GemsInput", -60}}) {
    GameObject& line = Element(panel, row.name, {0.5f, 0.5f}, {0, row.y}, {560, 110});
    SlicedPicture(line, ROW);
    Picture(Element(line, "Icon", {0, 0.5f}, {70, 0}, {90, 90}), row.icon);
    // The counters live on the board itself, where the count-up finds them.
    GameObject& input = Element(board, row.input, {0.5f, 0.5f}, {40, row.y}, {420, 96});
    Label(input, "+0", 72, Text::Align::Left).color = GOLD;
  }
  RaceButton(panel, "Exit", "Continue", "UI/Race/button_green", {0, -215}, {440, 110},
             [](GameScript& race) { race.ExitToMenu(); });
  // The run's last seconds beside the panel, with their share button, as the endless run's.
  BuildBoardPreview(board, 760.0f, [](GameScript& race) { race.ShareGif(); });
  board.SetActive(false);
  run.SetActive(false);
}

// The time-out flash over everything but the scene's fade.
void BuildFlash(GameObject& canvas) {
  GameObject& flash = FullScreen(canvas, "Flash");
  flash.AddComponent<FlashScript>();
  GameObject& sheet = FullScreen(flash, "Flash");
  Picture(sheet, nullptr).color = Color::White();
  sheet.AddComponent<FlashAnimatorScript>();
  sheet.SetActive(false);
}

void BuildResultPlaceholders(GameObject& canvas) {
  // Boards and effects that the finish, the tutorial and the other modes fill in later.
  for (const char* name : {"UIFadeBlocking", "UploadingRun", "FinishAnimation"}) {
    FullScreen(canvas, name).SetActive(false);
  }
  // During an export the boards take no touch; the run's upload says what it waits for.
  Picture(*canvas.FindChild("UIFadeBlocking"), nullptr, true).color = Color(0, 0, 0, 0);
  BuildUploadNote(*canvas.FindChild("UploadingRun"));
  // The field could not be fetched: a touch anywhere goes back to the menu.
  GameObject& error = FullScreen(canvas, "ServerError");
  Picture(error, nullptr, true).color = {0.02f, 0.03f, 0.08f, 0.6f};
  error.AddComponent<RaceTouchForwarder>().call = &GameScript::ServerErrorClicked;
  Label(Element(error, "Text", {0.5f, 0.5f}, {0, 0}, {1400, 240}),
        "Could not reach the server.\nTouch to go back to the menu.", 56);
  error.SetActive(false);
  BuildPodiumBoard(canvas);
  BuildEndlessRun(canvas);
  BuildBonusRun(canvas);
  BuildFlash(canvas);
}

}  // namespace

void BuildRaceInterface(GameObject& canvas) {
  // The tutorial's dimming lies under the controls, so the button to press stays bright.
  BuildTutorialFade(canvas);
  BuildControls(canvas);
  BuildPopups(canvas);
  BuildMoneyBar(canvas);
  BuildStartBoards(canvas);
  BuildTutorialBoards(canvas);
  BuildResultPlaceholders(canvas);
  BuildPauseBoard(canvas);
  // Where the aggressive ads mode's banner goes along the top: empty, it only keeps the strip
  // clear of the race's own pieces.
  GameObject& banner = Element(canvas, "BannerPlace", {0.5f, 1.0f}, {0, 0}, {0, 0}, {0.5f, 1.0f});
  banner.SetActive(false);
  // The scene's fade covers everything.
  if (GameObject* fade = canvas.FindChild("Fade")) fade->SetSiblingIndex(canvas.child_count() - 1);
}

GameObject& BuildFlyingCoins(Scene& scene, int icons) {
  GameObject& layer = scene.CreateObject("FlyingCoins");
  auto& canvas = layer.AddComponent<Canvas>();
  canvas.sort_order = 150;
  canvas.match = 1.0f;
  layer.AddComponent<FlyingIconLayer>();
  for (int i = 0; i < icons; ++i) {
    GameObject& icon =
        Element(layer, ("Coin" + std::to_string(i)).c_str(), {0.5f, 0.5f}, {0, 0}, {56, 56});
    Picture(icon, "coin_basic");
    icon.CreateChild("Canvas");
    icon.AddComponent<FlyingGemScript>();
    icon.SetActive(false);
  }
  return layer;
}

}  // namespace vantrel
