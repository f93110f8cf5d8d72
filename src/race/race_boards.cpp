#include "race/race_boards.h"

#include <string>

#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "race/game_script.h"

namespace vantrel {

namespace {

constexpr Color GOLD{0.98f, 0.78f, 0.18f, 1.0f};
constexpr Color PANEL{0.09f, 0.11f, 0.2f, 0.88f};
constexpr Color LIGHT{0.86f, 0.89f, 0.97f, 1.0f};

RectTransform& Rect(GameObject& o, Vec2 anchor, Vec2 position, Vec2 size) {
  auto* rt = o.GetComponent<RectTransform>();
  RectTransform& r = rt ? *rt : o.AddComponent<RectTransform>();
  r.anchor_min = r.anchor_max = anchor;
  r.anchored_position = position;
  r.size_delta = size;
  return r;
}

Text& Label(GameObject& parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size,
            float font_size, const std::string& text, Color color = LIGHT,
            Text::Align align = Text::Align::Center) {
  GameObject& o = parent.CreateChild(name);
  Rect(o, anchor, position, size);
  auto& t = o.AddComponent<Text>();
  t.text = text;
  t.font_size = font_size;
  t.color = color;
  t.align = align;
  t.outline_width = 2.0f;
  return t;
}

UIImage& Panel(GameObject& o, Color color) {
  auto& image = o.AddComponent<UIImage>();
  image.sprite = "UI/panel";
  image.type = UIImage::Type::Sliced;
  image.color = color;
  return image;
}

// A button that calls a method of the race.
GameObject& RaceButton(GameObject& parent, const char* name, Vec2 position, Vec2 size,
                       const std::string& text, void (GameScript::*method)()) {
  GameObject& o = parent.CreateChild(name);
  Rect(o, {0.5f, 0.5f}, position, size);
  Panel(o, {0.2f, 0.55f, 0.3f, 1.0f});
  o.AddComponent<Button>().listeners.push_back([method] {
    if (GameScript* race = GameScript::_game_script) (race->*method)();
  });
  Label(o, "Text", {0.5f, 0.5f}, {}, size, 34.0f, text, Color::White());
  return o;
}

}  // namespace

void PodiumBoardScript::OnPointerDown(PointerEventData&) {
  if (GameScript* race = GameScript::_game_script) race->TouchToContinue();
}

void BuildPodiumBoard(GameObject& canvas) {
  GameObject& root = canvas.CreateChild("PodiumBoard");
  Rect(root, {0.5f, 0.5f}, {}, {}).Stretch();
  // Clear, but it takes the touches that reach no button.
  root.AddComponent<UIImage>().color = Color(0, 0, 0, 0);
  root.AddComponent<PodiumBoardScript>();

  GameObject& board = root.CreateChild("PodiumBoard");
  Rect(board, {1.0f, 0.5f}, {-380, 20}, {600, 760});
  Panel(board, PANEL).raycast_target = false;

  GameObject& place = board.CreateChild("PlaceBoard");
  Rect(place, {0.5f, 1.0f}, {0, -150}, {560, 280});
  Label(place, "PlaceInput", {0.5f, 1.0f}, {0, -60}, {540, 120}, 110.0f, "", GOLD);
  GameObject& rating = place.CreateChild("Rating");
  Rect(rating, {0.5f, 0.0f}, {0, 60}, {560, 120});
  Label(rating, "RatingLabel", {0.0f, 0.5f}, {130, 30}, {240, 50}, 34.0f, "Trophies", LIGHT,
        Text::Align::Left);
  Label(rating, "RatingInput", {1.0f, 0.5f}, {-110, 30}, {200, 50}, 40.0f, "", GOLD,
        Text::Align::Right);
  Label(rating, "BonusLabel", {0.0f, 0.5f}, {130, -30}, {240, 50}, 34.0f, "Coins", LIGHT,
        Text::Align::Left);
  Label(rating, "BonusInput", {1.0f, 0.5f}, {-140, -30}, {200, 50}, 40.0f, "", GOLD,
        Text::Align::Right);
  GameObject& coin = rating.CreateChild("CoinIcon");
  Rect(coin, {1.0f, 0.5f}, {-30, -30}, {40, 40});
  auto& coin_image = coin.AddComponent<UIImage>();
  coin_image.sprite = "coin_basic";
  coin_image.raycast_target = false;

  GameObject& team = board.CreateChild("TeamBattlePlaceBoard");
  Rect(team, {0.5f, 1.0f}, {0, -150}, {560, 280});
  Label(team, "ScoreLabel", {0.5f, 1.0f}, {0, -50}, {540, 50}, 34.0f, "Score");
  Label(team, "ScoreInput", {0.5f, 1.0f}, {0, -120}, {540, 80}, 70.0f, "", GOLD);
  Label(team, "TotalScoreInput", {0.5f, 0.0f}, {0, 50}, {540, 60}, 40.0f, "");
  team.SetActive(false);

  GameObject& time = board.CreateChild("TimeBoard");
  Rect(time, {0.5f, 0.0f}, {0, 230}, {560, 200});
  Label(time, "TimeLabel", {0.0f, 1.0f}, {130, -35}, {240, 50}, 34.0f, "Time", LIGHT,
        Text::Align::Left);
  Label(time, "TimeInput", {1.0f, 1.0f}, {-140, -35}, {260, 50}, 40.0f, "", Color::White(),
        Text::Align::Right);
  Label(time, "BestLabel", {0.0f, 1.0f}, {130, -95}, {240, 50}, 34.0f, "Best", LIGHT,
        Text::Align::Left);
  Label(time, "BestInput", {1.0f, 1.0f}, {-140, -95}, {260, 50}, 40.0f, "", Color::White(),
        Text::Align::Right);
  Label(time, "NewRecord", {0.5f, 0.0f}, {0, 25}, {540, 50}, 38.0f, "New record!", GOLD)
      .game_object()
      .SetActive(false);
  // "ShareButton" comes with the capture of the result picture.

  GameObject& boost = board.CreateChild("PrestigeBoost");
  Rect(boost, {0.5f, 0.0f}, {0, 70}, {560, 100});
  RaceButton(boost, "BoostButton", {}, {420, 80}, "Double your coins",
             &GameScript::BoostButtonClicked);
  GameObject& offer = boost.CreateChild("Panel");
  Rect(offer, {0.5f, 0.5f}, {0, 330}, {560, 300});
  Panel(offer, {0.14f, 0.17f, 0.3f, 0.97f});
  Label(offer, "Text", {0.5f, 1.0f}, {0, -80}, {520, 120}, 36.0f,
        "Watch a video to double the coins of this race?");
  RaceButton(offer, "Watch", {-120, -80}, {220, 70}, "Watch", &GameScript::BoostFreeButtonClicked);
  RaceButton(offer, "NoThanks", {120, -80}, {220, 70}, "No thanks",
             &GameScript::BoostCancelButtonClicked);
  offer.SetActive(false);
  boost.SetActive(false);

  Label(root, "TouchToContinue", {0.5f, 0.0f}, {0, 70}, {900, 70}, 44.0f, "Touch to continue",
        Color::White())
      .game_object()
      .SetActive(false);
  root.SetActive(false);
}

void BuildPlayerInfoList(GameObject& ready) {
  GameObject* list = ready.FindChild("PlayerInfoList");
  if (!list) list = &ready.CreateChild("PlayerInfoList");
  Rect(*list, {0.0f, 0.5f}, {330, 60}, {520, 560});
  for (int i = 1; i <= 6; ++i) {
    GameObject& row = list->CreateChild("PlayerInfo" + std::to_string(i));
    Rect(row, {0.5f, 1.0f}, {0, -50.0f - 90.0f * static_cast<float>(i - 1)}, {520, 80});
    Panel(row, i == 1 ? Color(0.25f, 0.3f, 0.55f, 0.9f) : PANEL).raycast_target = false;
    GameObject& skin = row.CreateChild("Skin");
    Rect(skin, {0.0f, 0.5f}, {45, 0}, {64, 64});
    skin.AddComponent<UIImage>().raycast_target = false;
    Label(row, "PlayerName", {0.0f, 0.5f}, {250, 0}, {300, 60}, 34.0f, "", Color::White(),
          Text::Align::Left);
    GameObject& league = row.CreateChild("League");
    Rect(league, {1.0f, 0.5f}, {-45, 0}, {64, 64});
    league.AddComponent<UIImage>().raycast_target = false;
    if (i > 1) row.SetActive(false);
  }
}

VANTREL_REGISTER_COMPONENT(PodiumBoardScript, [](auto&) {});

}  // namespace vantrel
