// Reward bursts: coins and gems granted in the menu fly from where they were won into the wallet,
// which counts up icon by icon as they land.
#include <string>
#include <vector>

#include "economy/flying_gem_script.h"
#include "economy/money_script.h"
#include "economy/wallet_display.h"
#include "menus/flying_icon_script.h"
#include "menus/main_menu_script.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/random.h"
#include "platform/ui/rect_transform.h"
#include "shell/game_data.h"

namespace vantrel {

void MainMenuScript::FlyCoins(Vec2 screen_from, int total_coins) {
  FlyBurst("MainMenuButtons/FlyingCoins", "MainMenuButtons/Money/coin_image", screen_from,
           total_coins, 0);
}

void MainMenuScript::FlyGems(Vec2 screen_from, int total_gems) {
  FlyBurst("MainMenuButtons/FlyingGems", "MainMenuButtons/Money/diamonds", screen_from, 0,
           total_gems);
}

void MainMenuScript::FlyFrom(std::string_view path, int total_coins, int total_gems) {
  GameObject* from = Find(path);
  auto* rect = from ? from->GetComponent<RectTransform>() : nullptr;
  if (!rect) {
    MoneyScript::UpdateMoney();
    return;
  }
  if (total_coins > 0) FlyCoins(rect->ScreenCenter(), total_coins);
  if (total_gems > 0) FlyGems(rect->ScreenCenter(), total_gems);
}

void MainMenuScript::FlyBurst(std::string_view pool, std::string_view target, Vec2 screen_from,
                              int coins, int gems) {
  GameObject* layer = Find(pool);
  GameObject* to = Find(target);
  auto* to_rect = to ? to->GetComponent<RectTransform>() : nullptr;
  std::vector<FlyingGemScript*> icons;
  for (std::size_t i = 0; layer && i < layer->child_count(); ++i) {
    if (auto* icon = layer->child(i).GetComponent<FlyingGemScript>()) icons.push_back(icon);
  }
  if (icons.empty() || !to_rect) {
    // Nothing to fly: the wallet shows the stored amounts at once.
    MoneyScript::UpdateMoney();
    return;
  }
  Vec2 source = FlyingIconScript::ToLayer(*layer, screen_from);
  Vec2 destination = FlyingIconScript::ToLayer(*layer, to_rect->ScreenCenter());
  int total = coins != 0 ? coins : gems;
  std::vector<int> amounts = SplitBurst(total, static_cast<int>(icons.size()));
  const float power = GameData::GEMS_COINS_START_VELOCITY_POWER;
  for (std::size_t i = 0; i < icons.size(); ++i) {
    FlyingGemScript& icon = *icons[i];
    // An icon of an earlier burst still in the air pays what it carries before it is reused.
    icon.CreditPending();
    icon.game_object().SetActive(true);
    Vec2 direction{Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f)};
    if (direction.Length() < 0.01f) direction = {0, 1};
    direction = direction * (1.0f / direction.Length());
    float speed = Random::Range(power, 1.5f * power);
    icon._start_velocity = direction * speed * icon.transform().lossy_scale().x;
    icon._end_velocity = {};
    icon._start_scale = 0.5f;
    icon._end_scale = 1.0f;
    icon._start_scale_velocity = Random::Range(0.9f, 1.1f) * 7.0f;
    icon._end_scale_velocity = 0.0f;
    icon._fly_seconds = Random::Range(0.7f, 1.3f);
    icon._sound = true;
    int amount = amounts[i];
    icon.Fly(source, destination, coins != 0 ? amount : 0, coins != 0 ? 0 : amount, true, layer);
  }
}

}  // namespace vantrel
