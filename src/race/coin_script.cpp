#include "race/coin_script.h"

#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "race/game_script.h"
#include "shell/game_data.h"

namespace vantrel {

void CoinScript::Awake() {
  // Each prestige level makes every coin worth one step more of the 1-2-5 series.
  _value = GameData::CoinNumberValue(_coin_number + GameData::TotalPrestigeLevel(app().prefs()));
}

void CoinScript::Collect() {
  if (_collected) return;
  if (GameScript* race = GameScript::_game_script) {
    race->CollectCoin(transform().position().xy(), _coin_number, _value, _is_coin);
  }
  _sprite.clear();
  _collected = true;
}

void CoinScript::Reset() {
  _collected = false;
  _sprite = _loaded_sprite;
  game_object().SetActive(true);
}

VANTREL_REGISTER_COMPONENT(CoinScript, [](auto& t) {
  t.Field("_coin_number", &CoinScript::_coin_number)
      .Field("_is_coin", &CoinScript::_is_coin)
      .Method("DestroySelf", &CoinScript::DestroySelf);
});

}  // namespace vantrel
