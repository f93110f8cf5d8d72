// Level objects as the race uses them: coins and gems, their flight to the money bar, the
// wallet, and the place popups.
#include <random>

#include "character/dynamic_hand.h"
#include "economy/flying_gem_script.h"
#include "economy/wallet_display.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/resources/resources.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "race/camera_script.h"
#include "race/coin_script.h"
#include "race/game_script.h"
#include "race/popup_text_script.h"
#include "shell/game_audio_script.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

namespace {
// A race without GameData counts as one on the game's own level and keeps its coins. The endless
// run and maps made by users get none from here, in whatever mode the map is played.
bool CoinsPlaced(const GameData* game_data) {
  if (!game_data) return true;
  return game_data->_game_mode != GameData::GameMode::InfinityRun && !game_data->_user_map;
}
}  // namespace

// *Coin set-up.*
void GameScript::InitCoins() {
  PreferenceStore& prefs = app().prefs();
  GameData* game_data = GameData::game_data;
  // The tier pictures step up with the prestige level.
  int prestige = GameData::TotalPrestigeLevel(prefs);
  // The metal follows the tier and the number follows tier plus prestige. At prestige 3, tier 1
  // asks for "Silver/coin4" and tier 5 for "Gold/coin8".
  for (int i = 0; i < 6; ++i) {
    const char* metal = i == 0 ? "Bronze" : (i == 1 ? "Silver" : "Gold");
    std::string name = std::string(metal) + "/coin" + std::to_string(i + prestige);
    // A tier beyond the pictures shows the plain coin.
    bool exists = app().resources().Find(name, {".png", ".svg", ".jpg"}).has_value();
    // Each of the six entries gets a usable name, because a coin's _coin_number indexes this table
    // directly, here and in CollectCoin. That number has to lie between 0 and 5.
    _coin_sprites[static_cast<std::size_t>(i)] = exists ? name : _coin_basic_sprite;
  }
  // The lists are emptied before the early returns below, so a race without level coins leaves
  // CheckCoinsCollected nothing to walk through instead of pointers from an earlier set-up.
  _coins_positions.clear();
  _coins_scripts.clear();
  _flying_coins.clear();
  if (_flying_coins_parent) {
    // The pool borrows the layer's own children. The pointers own nothing and hold as long as
    // those children exist.
    for (std::size_t i = 0; i < _flying_coins_parent->child_count(); ++i) {
      _flying_coins.push_back(&_flying_coins_parent->child(i));
    }
  }
  _next_flying_coin = 0;
  // The icon pool is ready by now even if the level places no coins, since the reward burst in
  // FlyCoinsFromIconSpace draws on it too.
  if (!CoinsPlaced(game_data) || !_level_object) return;
  GameObject* coins = _level_object->FindChild("Coins");
  GameObject* bonus = _level_object->FindChild("BonusCoins");
  GameObject* group = coins;
  // One group is in play at a time. A bonus run on a level without "BonusCoins" falls through to
  // the ordinary coins.
  if (game_data && game_data->_game_mode == GameData::GameMode::Bonus && bonus) {
    if (coins) coins->SetActive(false);
    bonus->SetActive(true);
    group = bonus;
  } else {
    if (coins) coins->SetActive(true);
    if (bonus) bonus->SetActive(false);
  }
  if (!group) return;
  for (std::size_t i = 0; i < group->child_count(); ++i) {
    GameObject& child = group->child(i);
    auto* coin = child.GetComponent<CoinScript>();
    // Children without a CoinScript are skipped before either list grows, so entry i of
    // _coins_scripts and entry i of _coins_positions belong to the same coin. CheckCoinsCollected
    // depends on that pairing.
    if (!coin) continue;
    coin->_loaded_sprite =
        coin->_is_coin ? _coin_sprites[static_cast<std::size_t>(coin->_coin_number)] : _gem_sprite;
    coin->_sprite = coin->_loaded_sprite;
    _coins_scripts.push_back(coin);
    // The position is copied once, here. Collecting measures against this copy and does not read
    // the coin's transform again.
    _coins_positions.push_back(child.transform().position().xy());
  }
}

// *Collecting*, by the body and by the tips of the hands.
void GameScript::CheckCoinsCollected() {
  GameData* game_data = GameData::game_data;
  if (game_data &&
      ((game_data->_game_mode == GameData::GameMode::TimeTrial && game_data->_user_map) ||
       game_data->_game_mode == GameData::GameMode::InfinityRun)) {
    return;
  }
  Vec2 p = CharacterPosition();
  DynamicHand* hand1 = _show_hands && _hand1 ? _hand1->GetComponent<DynamicHand>() : nullptr;
  DynamicHand* hand2 = _show_hands && _hand2 ? _hand2->GetComponent<DynamicHand>() : nullptr;
  // Both hands need points, or neither is used. Without this test the tips would stay at (0, 0)
  // and pick up coins near the world's origin.
  bool hands = hand1 && hand1->HasPoints() && hand2 && hand2->HasPoints();
  Vec2 h1 = hands ? hand1->TipPosition() : Vec2{};
  Vec2 h2 = hands ? hand2->TipPosition() : Vec2{};
  // The reach is the sum of the two radii. It is squared below so that the loop can compare
  // squared distances and spare a square root for each coin.
  float body_reach = character_radius() + COINS_RADIUS;
  float hand_reach = COINS_RADIUS + 0.6f;
  body_reach *= body_reach;
  hand_reach *= hand_reach;
  for (std::size_t i = 0; i < _coins_scripts.size(); ++i) {
    CoinScript* coin = _coins_scripts[i];
    // A coin already taken, or switched off, is passed over, so staying on top of it does not
    // collect it again.
    if (coin->_collected || !coin->game_object().active_self()) continue;
    Vec2 c = _coins_positions[i];
    if ((p - c).SqrLength() < body_reach ||
        (hands && ((h1 - c).SqrLength() < hand_reach || (h2 - c).SqrLength() < hand_reach))) {
      coin->Collect();
    }
  }
}

// Turns screen pixels into interface units measured from the screen's centre. On a 1920 by 1080
// screen at scale 1.5, the point (1260, 690) is (300, 150) from the centre and becomes (200, 100).
// A missing canvas or a scale of zero counts as scale 1, which avoids a division by zero.
Vec2 GameScript::IconSpace(Vec2 screen) const {
  const Renderer& renderer = app().renderer();
  Vec2 size{static_cast<float>(renderer.screen_width()),
            static_cast<float>(renderer.screen_height())};
  float scale = _flying_coins_canvas ? _flying_coins_canvas->scale_factor() : 1.0f;
  return (screen - size * 0.5f) / (scale > 0.0f ? scale : 1.0f);
}

// Without a camera the world point is taken as if it were already in screen pixels.
Vec2 GameScript::WorldToIconSpace(Vec2 world) const {
  Camera* camera = _main_camera ? _main_camera->GetComponent<Camera>() : nullptr;
  return IconSpace(camera ? camera->WorldToScreenPoint(world) : world);
}

// The place in the money bar where an icon lands. If the picture or its rectangle is missing, the
// zero vector sends the icon to the screen's centre.
Vec2 GameScript::IconTarget(bool is_coin) const {
  GameObject* target = is_coin ? _coin_image_transform : _gem_image_transform;
  auto* rect = target ? target->GetComponent<RectTransform>() : nullptr;
  if (!rect) return {};
  return IconSpace(rect->ScreenCenter());
}

// The icon is for show: the payment below happens even when the pool is empty. For a gem,
// coin_value and coin_number are ignored.
void GameScript::CollectCoin(Vec2 fly_source, int coin_number, int coin_value, bool is_coin) {
  PreferenceStore& prefs = app().prefs();
  float zoom = _camera_script ? _camera_script->_orthographic_size : CameraScript::CAMERA_MIN_ZOON;
  // A gem pays one plus the prestige boost, so a boost of 2 gives 3 gems. For a coin this stays 0,
  // which keeps the flight from carrying both kinds.
  int gems = is_coin ? 0 : 1 + GameData::PrestigeBoost(prefs);
  if (!_flying_coins.empty()) {
    // The icons fly in their layer's space: interface units from the screen's centre.
    Vec2 target = IconTarget(is_coin);
    Vec2 source = WorldToIconSpace(fly_source);
    // An icon still flying pays out first.
    GameObject* icon_object = _flying_coins[static_cast<std::size_t>(_next_flying_coin)];
    icon_object->SetActive(true);
    if (auto* icon = icon_object->GetComponent<FlyingGemScript>()) {
      icon->CreditPending();
      // The lower the coin is on screen, the harder the icon is thrown upwards. At zoom 1, y =
      // -200 gives 1500 / 8.25, about 182, while y = 200 gives 100 / 8.25, about 12. Above y of
      // about 229 the throw points down.
      icon->_start_velocity = {0.0f, (-3.5f * source.y + 800.0f) / 8.25f * zoom};
      icon->_end_velocity = {};
      // A wider view draws the coin smaller, so the icon starts smaller too. It then changes to
      // scale 1 on its way to the bar.
      icon->_start_scale = 11.684999f / zoom;
      icon->_end_scale = 1.0f;
      icon->_start_scale_velocity = icon->_end_scale_velocity = 0.0f;
      icon->_fly_seconds = 1.0f;
      icon->_sound = false;
      if (auto* image = icon_object->GetComponent<UIImage>()) {
        image->sprite =
            is_coin ? _coin_sprites[static_cast<std::size_t>(coin_number)] : _gem_sprite;
      }
      icon->Fly(source, target, is_coin ? coin_value : 0, gems, true, _flying_coins_parent);
    }
    // The pool is used in turn, so the icon taken next is the one launched longest ago.
    _next_flying_coin = (_next_flying_coin + 1) % static_cast<int>(_flying_coins.size());
  }
  // The wallet takes the amount at once; the money bar catches up when the icon lands.
  if (is_coin) {
    AddMoney(coin_value, false);
    _total_coins_collected += coin_value;
  } else {
    AddGems(gems);
    _total_gems_collected += gems;
  }
  ShowCoinEffect(fly_source);
  if (GameData::game_data && GameData::game_data->_audio_script) {
    GameData::game_data->_audio_script->CoinCollectedSound();
  }
}

// Effects are reused in turn like the icons. The empty test also protects the remainder below from
// a division by zero.
void GameScript::ShowCoinEffect(Vec2 at) {
  if (_coin_effects.empty()) return;
  GameObject* effect = _coin_effects[static_cast<std::size_t>(_next_coin_effect)];
  _next_coin_effect = (_next_coin_effect + 1) % static_cast<int>(_coin_effects.size());
  ShowEffect(effect, "CoinCollect", at);
}

// *FlyCoins*: the race reward's burst of icons.
void GameScript::FlyCoins(Vec2 fly_source, int total_coins) {
  FlyCoinsFromIconSpace(WorldToIconSpace(fly_source), total_coins);
}

// Launches every icon of the pool at once and splits the total among them. The wallet is not
// touched here: for the race reward, UpdateBonus has already added the coins. SplitBurst has to
// return one amount per icon, since the loop reads amounts by the icon's index.
void GameScript::FlyCoinsFromIconSpace(Vec2 source, int total_coins) {
  int n = static_cast<int>(_flying_coins.size());
  if (n == 0) return;
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  Vec2 target = IconTarget(true);
  const float c = GameData::GEMS_COINS_START_VELOCITY_POWER;
  std::vector<int> amounts = SplitBurst(total_coins, n);
  for (int i = 0; i < n; ++i) {
    GameObject* icon_object = _flying_coins[static_cast<std::size_t>(i)];
    icon_object->SetActive(true);
    Vec2 direction = Vec2{unit(_race_random), unit(_race_random)}.Normalized();
    float speed = std::uniform_real_distribution<float>(0.5f * c, 0.75f * c)(_race_random);
    Vec2 scale = icon_object->transform().lossy_scale();
    float scale_velocity = 4.0f * std::uniform_real_distribution<float>(0.9f, 1.1f)(_race_random);
    // Each icon draws its own flight time between 0.7 and 1.3 seconds, so the burst lands spread
    // out and not in one instant.
    float time = std::uniform_real_distribution<float>(0.7f, 1.3f)(_race_random);
    if (auto* icon = icon_object->GetComponent<FlyingGemScript>()) {
      icon->CreditPending();
      icon->_start_velocity = direction * speed * scale.x;
      icon->_end_velocity = {};
      icon->_start_scale = 0.2f;
      icon->_end_scale = 1.0f;
      icon->_start_scale_velocity = scale_velocity;
      icon->_end_scale_velocity = 0.0f;
      icon->_fly_seconds = time;
      icon->_sound = true;
      // CollectCoin may have left a tier's picture or a gem on this icon, so the plain coin is set
      // again.
      if (auto* image = icon_object->GetComponent<UIImage>()) image->sprite = _coin_basic_sprite;
      icon->Fly(source, target, amounts[static_cast<std::size_t>(i)], 0, false,
                _flying_coins_parent);
    }
  }
}

// Adds to the stored amount, with a missing entry counting as 0. Pass update_money as false when
// an icon is on its way, so that the bar does not jump ahead of it.
void GameScript::AddMoney(int value, bool update_money) {
  PreferenceStore& prefs = app().prefs();
  prefs.SetInt(PrefKeys::MONEY, prefs.GetInt(PrefKeys::MONEY, 0) + value);
  if (update_money && GameData::game_data && GameData::game_data->_update_money) {
    GameData::game_data->_update_money();
  }
}

void GameScript::AddGems(int value) {
  PreferenceStore& prefs = app().prefs();
  prefs.SetInt(PrefKeys::GEMS, prefs.GetInt(PrefKeys::GEMS, 0) + value);
}

// The first line that is not running takes the text.
void GameScript::PopupPlace(const std::string& text) {
  for (PopupTextScript* line : _popup_texts) {
    if (!line->_running) {
      line->Popup(text);
      return;
    }
  }
  // All nine lines are busy: this text is dropped.
}

// The endings hold for places 1 to 20. ReachedPodium clamps the place to 1 to 9 before it asks.
std::string GameScript::PlaceText(int place) {
  switch (place) {
    case 1:
      return "1st";
    case 2:
      return "2nd";
    case 3:
      return "3rd";
    default:
      return std::to_string(place) + "th";
  }
}

}  // namespace vantrel
