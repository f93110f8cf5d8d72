#include "race/flying_gem_script.h"

#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "shell/game_data.h"

namespace vantrel {

void FlyingGemScript::Fly(Vec2 source, Vec2 target, Vec2 start_velocity, float start_scale,
                          float scale_velocity, float flight_time, int coins, int gems,
                          bool local_space, bool sound) {
  _source = source;
  _target = target;
  _start_velocity = start_velocity;
  _start_scale = start_scale;
  _scale_velocity = scale_velocity;
  _flight_time = flight_time;
  _time = 0.0f;
  _coins = coins;
  _gems = gems;
  _local_space = local_space;
  _sound = sound;
  _flying = true;
}

bool FlyingGemScript::CreditPending() {
  if (!_flying) return false;
  _flying = false;
  _coins = 0;
  _gems = 0;
  // The amounts are in the preferences already; the money bar only has to catch up.
  if (GameData::game_data && GameData::game_data->_update_money) {
    GameData::game_data->_update_money();
  }
  return true;
}

void FlyingGemScript::Update() {
  if (!_flying) return;
  // Icons fly on the unscaled clock, so the slow finish does not hold them back.
  _time += static_cast<float>(app().time().unscaled_delta_time);
  if (_time >= _flight_time) {
    CreditPending();
    game_object().SetActive(false);
  }
}

VANTREL_REGISTER_COMPONENT(FlyingGemScript, [](auto& t) {
  t.Field("_flight_time", &FlyingGemScript::_flight_time);
});

}  // namespace vantrel
