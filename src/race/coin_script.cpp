#include "race/coin_script.h"

#include <algorithm>
#include <cmath>

#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/render/sprite_renderer.h"
#include "platform/resources/resources.h"
#include "race/game_script.h"
#include "shell/game_data.h"

namespace vantrel {

void CoinScript::Awake() {
  // Each prestige level makes every coin worth one step more of the 1-2-5 series.
  _value = GameData::CoinNumberValue(_coin_number + GameData::TotalPrestigeLevel(app().prefs()));
  _sprite_renderer = GetComponent<SpriteRenderer>();
}

void CoinScript::Update() {
  if (!_sprite_renderer) return;
  if (_sprite != _shown) {
    _shown = _sprite;
    _sprite_renderer->sprite = _shown.empty() ? nullptr : app().resources().LoadSprite(_shown);
  }
  // Coins turn on their upright axis, each a little behind the one before it; gems bob.
  float t = static_cast<float>(app().time().unscaled_time);
  // By the coin's place in its row (its own offset: no walk up the parents every frame).
  Transform& tr = transform();
  float phase = tr.local_position.x * 0.35f;
  if (_is_coin) {
    float s = std::cos(t * 2.2f + phase);
    tr.local_scale.x = std::max(std::fabs(s), 0.12f);
  } else {
    tr.local_rotation = 8.0f * std::sin(t * 2.0f + phase);
  }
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
