/*
 * Moves an icon along a cubic curve in unscaled time. Fly stamps the start time and shows the
 * object at its launch point, Update turns the elapsed time into a fraction of the flight for
 * Place, and at the end the object is hidden before `arrived` runs. The end points, velocities and
 * scales must be set before Fly, since its first Place reads them at once.
 */
#include "menus/flying_icon_script.h"

#include <algorithm>

#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/ui/rect_transform.h"

namespace vantrel {

Vec2 FlyingIconScript::ToLayer(const GameObject& layer, Vec2 screen) {
  auto* rt = layer.GetComponent<RectTransform>();
  if (!rt) return screen;
  return rt->ScreenToLocal(screen) - rt->rect().center();
}

void FlyingIconScript::Fly() {
  _flying = true;
  _start = app().time().unscaled_time;
  game_object().SetActive(true);
  Place(0.0f);
}

void FlyingIconScript::Place(float t) {
  // Hermite: leaves along the launch velocity, lands along the end velocity.
  float T = _fly_seconds;
  float t2 = t * t, t3 = t2 * t;
  // At t = 0 only h00 is 1 and at t = 1 only h01 is 1, so both ends are met exactly; T turns units
  // per second into units per flight.
  float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
  Vec2 p = _from * h00 + _start_velocity * (h10 * T) + _to * h01 + _end_velocity * (h11 * T);
  float s = _start_scale + (_end_scale - _start_scale) * (3 * t2 - 2 * t3);
  if (auto* rt = GetComponent<RectTransform>()) rt->anchored_position = p;
  game_object().transform().local_scale = {s, s};
}

void FlyingIconScript::Update() {
  if (!_flying) return;
  // The floor of 0.01 keeps a zero flight time from dividing by zero.
  float t =
      static_cast<float>((app().time().unscaled_time - _start) / std::max(_fly_seconds, 0.01f));
  if (t < 1.0f) {
    Place(t);
    return;
  }
  Place(1.0f);
  // Cleared before the callback, so `arrived` can call Fly again and the new flight stays.
  _flying = false;
  game_object().SetActive(false);
  if (arrived) arrived();
}

VANTREL_REGISTER_COMPONENT(FlyingIconScript, [](auto&) {});

}  // namespace vantrel
