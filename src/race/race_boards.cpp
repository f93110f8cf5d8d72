#include "race/race_boards.h"

#include <algorithm>
#include <string>

#include "platform/animation/animator.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "race/game_script.h"
#include "race/new_record_script.h"
#include "race/race_share_boards.h"
#include "race/race_ui_parts.h"

namespace vantrel {

using namespace race_ui;

namespace {

// The result board's sizes, in interface units.
constexpr float BOARD_WIDTH = 560.0f;
constexpr float ROW_WIDTH = 500.0f;
constexpr float ROW_HEIGHT = 66.0f;
constexpr float PLACE_HEIGHT = 190.0f;  // the ribbon with the place
constexpr float RATING_HEIGHT = 150.0f;
constexpr float TIME_HEIGHT = 220.0f;
constexpr float BOOST_HEIGHT = 120.0f;
constexpr float MARGIN = 24.0f;
constexpr float BOARD_RIGHT_MARGIN = 60.0f;
// The field on "Ready": a column at the left, its middle this far from the screen's left edge.
constexpr float FIELD_X = 330.0f;
constexpr float FIELD_WIDTH = 520.0f;
constexpr float READY_PANEL_WIDTH = 760.0f;

// On narrower screens (4:3 is 1440 units wide) the board shrinks to leave the podium seen.
float BoardScale(float width) {
  return width > 0.0f ? std::clamp((width - 200.0f) / 1720.0f, 0.75f, 1.0f) : 1.0f;
}

// A sunken row across a board with an icon at its left; the caller puts its texts over it.
void RowBackground(GameObject& parent, const std::string& name, float y, const char* icon) {
  GameObject& row = Element(parent, name, {0.5f, 1.0f}, {0, y}, {ROW_WIDTH, ROW_HEIGHT});
  SlicedPicture(row, ROW);
  if (icon) {
    GameObject& picture = Element(row, "Icon", {0.0f, 0.5f}, {40, 0}, {56, 56});
    Picture(picture, icon).preserve_aspect = true;
  }
}

// A label and its value on one row: the label after the icon, the value at the right end.
void RowTexts(GameObject& parent, float y, const char* label_name, const char* label,
              const char* value_name, Color value_colour) {
  // Rows are laid out from the parent's top; their texts sit on the row's middle line.
  GameObject& l = Element(parent, label_name, {0.0f, 1.0f}, {(BOARD_WIDTH - ROW_WIDTH) / 2 + 84, y},
                          {220, 56}, {0.0f, 0.5f});
  Label(l, label, 36, Text::Align::Left, LIGHT);
  GameObject& v = Element(parent, value_name, {1.0f, 1.0f},
                          {-(BOARD_WIDTH - ROW_WIDTH) / 2 - 24, y}, {240, 56}, {1.0f, 0.5f});
  Label(v, "", 42, Text::Align::Right, value_colour);
}

}  // namespace

void PodiumBoardScript::OnPointerDown(PointerEventData&) {
  if (GameScript* race = GameScript::_game_script) race->TouchToContinue();
}

// The board takes the height of what it shows: the time trial has no trophies or coins, the
// team battle its score in their place, the boost offer comes only with bonus coins.
void PodiumBoardLayout::LateUpdate() {
  GameObject& board = game_object();
  auto shown = [&](const char* path) {
    GameObject* o = board.Find(path);
    return o && o->active_self();
  };
  float y = MARGIN;
  auto stack = [&](const char* path, float height) {
    GameObject* o = board.Find(path);
    auto* rt = o ? o->GetComponent<RectTransform>() : nullptr;
    if (!rt || !o->active_self()) return;
    rt->anchored_position = {0.0f, -y};
    rt->size_delta.y = height;
    y += height;
  };
  bool rating = shown("PlaceBoard") && shown("PlaceBoard/Rating");
  stack("PlaceBoard", PLACE_HEIGHT + (rating ? RATING_HEIGHT : 0.0f));
  stack("TeamBattlePlaceBoard", PLACE_HEIGHT + RATING_HEIGHT);
  stack("TimeBoard", TIME_HEIGHT);
  stack("PrestigeBoost", BOOST_HEIGHT);
  if (auto* rt = board.GetComponent<RectTransform>()) rt->size_delta.y = y + MARGIN;
  GameObject* root = board.parent();
  auto* screen = root ? root->GetComponent<RectTransform>() : nullptr;
  float scale = BoardScale(screen ? screen->rect().size.x : 0.0f);
  board.transform().local_scale = {scale, scale};
}

float PodiumBoardLeft(float width) {
  return width - BOARD_RIGHT_MARGIN - BOARD_WIDTH * BoardScale(width);
}

void BuildPodiumBoard(GameObject& canvas) {
  GameObject& root = canvas.CreateChild("PodiumBoard");
  Place(root, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {}).Stretch();
  // Clear, but it takes the touches that reach no button.
  root.AddComponent<UIImage>().color = Color(0, 0, 0, 0);
  root.AddComponent<PodiumBoardScript>();

  // Right of the podium, its top a little below the money bar.
  GameObject& board = Element(root, "PodiumBoard", {1.0f, 1.0f}, {-BOARD_RIGHT_MARGIN, -170},
                              {BOARD_WIDTH, 760}, {1.0f, 1.0f});
  SlicedPicture(board, PANEL);
  board.AddComponent<PodiumBoardLayout>();

  // Each part is laid out from its top (PodiumBoardLayout stacks them).
  auto part = [&](const char* name) -> GameObject& {
    return Element(board, name, {0.5f, 1.0f}, {}, {BOARD_WIDTH, 100}, {0.5f, 1.0f});
  };

  GameObject& place = part("PlaceBoard");
  GameObject& ribbon = Element(place, "Ribbon", {0.5f, 1.0f}, {0, -86}, {520, 139});
  Picture(ribbon, "UI/Race/ribbon");
  GameObject& place_text = Element(place, "PlaceInput", {0.5f, 1.0f}, {0, -78}, {400, 120});
  Label(place_text, "", 92).outline_width = 9.0f;
  place_text.AddComponent<Animator>().triggers = {"Pop"};
  GameObject& rating =
      Element(place, "Rating", {0.5f, 0.0f}, {0, 0}, {BOARD_WIDTH, RATING_HEIGHT}, {0.5f, 0.0f});
  RowBackground(rating, "RatingRow", -40, "UI/Race/trophy");
  RowBackground(rating, "BonusRow", -110, nullptr);
  RowTexts(rating, -40, "RatingLabel", "Trophies", "RatingInput", GOLD);
  RowTexts(rating, -110, "BonusLabel", "Coins", "BonusInput", GOLD);
  // The row's icon is the coin the bonus coins fly from to the money bar.
  GameObject& coin = Element(rating, "CoinIcon", {0.0f, 1.0f},
                             {(BOARD_WIDTH - ROW_WIDTH) / 2 + 40, -110}, {58, 58});
  Picture(coin, "coin_basic");

  GameObject& team = part("TeamBattlePlaceBoard");
  LabelChild(team, "ScoreLabel", {0.5f, 1.0f}, {0, -60}, {500, 60}, 40.0f, "Score", LIGHT);
  GameObject& score_row = Element(team, "ScoreRow", {0.5f, 1.0f}, {0, -150}, {ROW_WIDTH, 100});
  SlicedPicture(score_row, ROW);
  LabelChild(team, "ScoreInput", {0.5f, 1.0f}, {0, -150}, {500, 90}, 72.0f, "", GOLD);
  LabelChild(team, "TotalScoreInput", {0.5f, 1.0f}, {0, -250}, {500, 60}, 40.0f, "", LIGHT);
  team.SetActive(false);

  GameObject& time = part("TimeBoard");
  RowBackground(time, "TimeRow", -40, "UI/Race/clock");
  RowBackground(time, "BestRow", -114, "UI/Race/star");
  RowTexts(time, -40, "TimeLabel", "Time", "TimeInput", Color::White());
  RowTexts(time, -114, "BestLabel", "Best", "BestInput", Color::White());
  GameObject& record = Element(time, "NewRecord", {0.5f, 1.0f}, {0, -184}, {500, 60});
  Label(record, "New record!", 44, Text::Align::Center, GOLD);
  // It pops up with its sound, then pulses gently.
  record.AddComponent<NewRecordScript>();
  record.AddComponent<Animator>().controller = "NewRecord";
  record.SetActive(false);
  BuildRunLinkShare(time);

  GameObject& boost = part("PrestigeBoost");
  RaceButton(boost, "BoostButton", "Double your coins", "UI/Race/button_green", {0, -60}, {440, 90},
             [](GameScript& race) { race.BoostButtonClicked(); });
  GameObject& offer = Element(boost, "Panel", {0.5f, 0.5f}, {0, 330}, {BOARD_WIDTH, 320});
  SlicedPicture(offer, PANEL);
  GameObject& offer_text = Element(offer, "Text", {0.5f, 1.0f}, {0, -100}, {480, 140});
  Label(offer_text, "Watch a video to double the coins of this race?", 38).wrap = true;
  RaceButton(offer, "Watch", "Watch", "UI/Race/button_green", {-125, -85}, {230, 86},
             [](GameScript& race) { race.BoostFreeButtonClicked(); });
  RaceButton(offer, "NoThanks", "No thanks", "UI/Race/button_red", {125, -85}, {230, 86},
             [](GameScript& race) { race.BoostCancelButtonClicked(); });
  offer.SetActive(false);
  boost.SetActive(false);

  BuildShareBoard(root);

  GameObject& touch =
      Element(root, "TouchToContinue", {0.5f, 0.0f}, {0, TOUCH_TO_CONTINUE_TOP - 40.0f}, {900, 80});
  Label(touch, "Touch to continue", 50);
  touch.AddComponent<Animator>().controller = "HintHand";
  touch.SetActive(false);
  root.SetActive(false);
}

void BuildPlayerInfoList(GameObject& ready) {
  GameObject* list = ready.FindChild("PlayerInfoList");
  if (!list) list = &ready.CreateChild("PlayerInfoList");
  Place(*list, {0.0f, 0.5f}, {0.5f, 0.5f}, {FIELD_X, 60}, {FIELD_WIDTH, 560});
  for (int i = 1; i <= 6; ++i) {
    GameObject& row = Element(*list, "PlayerInfo" + std::to_string(i), {0.5f, 1.0f},
                              {0, -50.0f - 90.0f * static_cast<float>(i - 1)}, {FIELD_WIDTH, 80});
    // The player's own row has the gold rim.
    SlicedPicture(row, i == 1 ? "UI/Race/money_bar" : ROW);
    GameObject& skin = Element(row, "Skin", {0.0f, 0.5f}, {48, 0}, {64, 64});
    Picture(skin, nullptr).preserve_aspect = true;
    GameObject& name = Element(row, "PlayerName", {0.0f, 0.5f}, {96, 0}, {320, 60}, {0.0f, 0.5f});
    Label(name, "", 34, Text::Align::Left, i == 1 ? GOLD : Color::White());
    GameObject& league = Element(row, "League", {1.0f, 0.5f}, {-48, 0}, {64, 64});
    Picture(league, nullptr).preserve_aspect = true;
    if (i > 1) row.SetActive(false);
  }
}

// While the field shows, "Ready" moves into the middle of the space right of it (and shrinks
// if that space is narrow), so neither covers the other; without the field it keeps the middle.
void ReadyBoardLayout::LateUpdate() {
  GameObject& ready = game_object();
  GameObject* list = ready.FindChild("PlayerInfoList");
  GameObject* panel = ready.FindChild("Panel");
  auto* rt = panel ? panel->GetComponent<RectTransform>() : nullptr;
  auto* screen = ready.GetComponent<RectTransform>();
  if (!rt || !screen) return;
  bool beside = list && list->active_self();
  float field_right = FIELD_X + FIELD_WIDTH / 2.0f;
  float room = screen->rect().size.x - field_right - 2.0f * MARGIN;
  float scale = beside && room > 0.0f ? std::min(room / READY_PANEL_WIDTH, 1.0f) : 1.0f;
  rt->anchored_position.x = beside ? field_right / 2.0f : 0.0f;
  panel->transform().local_scale = {scale, scale};
}

VANTREL_REGISTER_COMPONENT(PodiumBoardScript, [](auto&) {});
VANTREL_REGISTER_COMPONENT(ReadyBoardLayout, [](auto&) {});
VANTREL_REGISTER_COMPONENT(PodiumBoardLayout, [](auto&) {});

}  // namespace vantrel
