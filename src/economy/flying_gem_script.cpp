/*
 * Flies reward icons over the interface and hands what they carry to MoneyScript. Fly announces
 * the amounts and builds the curves, then FlyUpdate places the icon on them until the flight time
 * is over and credits the amounts. CreditPending does the crediting early; both paths zero the
 * amounts, so nothing is paid twice. Scales and velocities must be set after Awake, which resets
 * them, and before Fly, which builds the curves from them.
 */
#include "economy/flying_gem_script.h"

#include <algorithm>
#include <random>

#include "economy/money_script.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/ui/rect_transform.h"

namespace vantrel {

void FlyingGemScript::Awake() {
  _canvas = game_object().FindChild("Canvas");
  _sound = true;
  _start_scale = _end_scale = 1.0f;
  _start_scale_velocity = _end_scale_velocity = 0.0f;
  _start_velocity = _end_velocity = {};
  // Each icon its own length of flight, so a burst lands as a stream.
  static thread_local std::mt19937 random{0xf1e5u};
  _fly_seconds = std::uniform_real_distribution<float>(0.7f, 1.3f)(random);
  _coins_add = _gems_add = 0;
}

// Overwrites the amounts of an earlier flight without crediting them, so CreditPending must come
// first when the icon may still be in the air.
void FlyingGemScript::Fly(Vec2 source, Vec2 destination, int coins_add, int gems_add,
                          bool local_position, GameObject* local_transform) {
  _coins_add = coins_add;
  _gems_add = gems_add;
  // MoneyScript takes gems before coins, the reverse of this method's own parameters.
  MoneyScript::StartFlight(gems_add, coins_add);
  _destination = destination;
  _local_position = local_position;
  _local_transform = local_transform;
  _flying = true;
  _position = source;
  // Kept as a double: FlyUpdate subtracts first and narrows to float afterwards, so a long session
  // does not make the motion coarse.
  _fly_start_time = app().time().unscaled_time;
  _position_lerp = PolynomialLerp3D(source, destination, _start_velocity, _end_velocity, 0.0f, 0.0f,
                                    _fly_seconds);
  _scale_lerp = PolynomialLerp(_start_scale_velocity, _end_scale_velocity, _start_scale, _end_scale,
                               _fly_seconds);
  Place(source, _start_scale);
  FlyUpdate();
}

// Ends the flight silently: no sound, no _end_fly_function, and the object stays switched on for
// its next use.
bool FlyingGemScript::CreditPending() {
  if (!_flying) return false;
  _flying = false;
  bool carried = _coins_add != 0 || _gems_add != 0;
  if (carried) MoneyScript::AddDestinationCoinsGems(_gems_add, _coins_add, false);
  _coins_add = _gems_add = 0;
  return carried;
}

void FlyingGemScript::Update() {
  if (_flying) FlyUpdate();
}

void FlyingGemScript::FlyUpdate() {
  // Icons fly on the unscaled clock, so the slow finish does not hold them back.
  auto t = static_cast<float>(app().time().unscaled_time - _fly_start_time);
  if (t >= _fly_seconds) {
    if (_coins_add != 0 || _gems_add != 0) {
      MoneyScript::AddDestinationCoinsGems(_gems_add, _coins_add, _sound);
    }
    // Cleared before the callback runs, so the callback sees a landed icon with nothing left to
    // pay. The object is switched off last, whatever the callback did.
    _coins_add = _gems_add = 0;
    _flying = false;
    if (_end_fly_function) _end_fly_function();
    game_object().SetActive(false);
    return;
  }
  Place(_position_lerp.Position(t), _scale_lerp.Position(t));
}

void FlyingGemScript::Place(Vec2 position, float scale) {
  _position = position;
  if (auto* rect = GetComponent<RectTransform>()) {
    rect->anchored_position = position;
  } else if (_local_position) {
    // Keeps the object's own z, since the curve moves it in two dimensions only.
    transform().local_position = Vec3(position, transform().local_position.z);
  } else {
    transform().set_position(position);
  }
  transform().local_scale = {scale, scale};
  // A scale of 1.5 gives 7500; a scale of 4 or more stays at 20000 and a negative one at 0.
  _sort_order = std::clamp(static_cast<int>(scale * 5000.0f), 0, 20000);
}

void FlyingIconLayer::LateUpdate() {
  GameObject& layer = game_object();
  // Most frames no icon flies: nothing to order.
  bool any = false;
  for (std::size_t i = 0; i < layer.child_count() && !any; ++i)
    any = layer.child(i).active_self();
  if (!any) return;
  // A few icons: an insertion pass keeps the order stable and costs nothing when sorted.
  for (std::size_t i = 1; i < layer.child_count(); ++i) {
    // A child without the script counts as 0, the lowest number an icon can have.
    auto order = [&](std::size_t k) {
      auto* icon = layer.child(k).GetComponent<FlyingGemScript>();
      return icon ? icon->_sort_order : 0;
    };
    std::size_t j = i;
    while (j > 0 && order(j - 1) > order(j))
      --j;
    if (j != i) layer.child(i).SetSiblingIndex(j);
  }
}

VANTREL_REGISTER_COMPONENT(FlyingGemScript, [](auto& t) {
  t.Field("_fly_seconds", &FlyingGemScript::_fly_seconds).Field("_sound", &FlyingGemScript::_sound);
});
VANTREL_REGISTER_COMPONENT(FlyingIconLayer, [](auto&) {});

}  // namespace vantrel
