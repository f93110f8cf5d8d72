/*
 * Keeps a straight rope as 22 sample points and, on fixed steps, looks for one within reach of the
 * character. The first hit hides the whole rope and hands its points to two dynamic ropes that
 * meet at the tear. Awake has to run before Init, as it finds the spline and its height; Init
 * makes the rope whole again and rearms the test through _teared.
 */
#include "race/tear_rope.h"

#include "character/dynamic_rope.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/render/sprite_shape_renderer.h"
#include "race/game_script.h"

namespace vantrel {

namespace {
constexpr int TEAR_MESH_POINTS = 20;
}

void TearRope::Awake() {
  _sprite_shape_controller = GetComponent<SpriteShapeRenderer>();
  _spline = _sprite_shape_controller ? &_sprite_shape_controller->spline : nullptr;
  if (_spline && _spline->GetPointCount() > 0) _height = _spline->GetHeight(0);
  _teared = false;
  _points.fill(Vec2{});
}

void TearRope::Start() {
  if (_start_init && _spline && _spline->GetPointCount() >= 2) {
    Init(_spline->GetPosition(0), _spline->GetPosition(_spline->GetPointCount() - 1));
  }
}

void TearRope::ShowHalves(bool shown) {
  for (DynamicRope* half : {_dynamic_rope1, _dynamic_rope2}) {
    if (half) half->game_object().SetActive(shown);
  }
}

void TearRope::Init(Vec2 start_point, Vec2 end_point) {
  ShowHalves(false);
  if (_sprite_shape_controller) _sprite_shape_controller->set_enabled(true);
  _teared = false;
  if (_spline) {
    // Trimming or filling to exactly two points keeps indexes 0 and 1 valid below, whatever the
    // spline held before.
    while (_spline->GetPointCount() > 2)
      _spline->RemovePointAt(_spline->GetPointCount() - 1);
    while (_spline->GetPointCount() < 2)
      _spline->InsertPointAt(_spline->GetPointCount(), {});
    _spline->SetPosition(0, start_point);
    _spline->SetPosition(1, end_point);
    _spline->SetHeight(0, _height);
    _spline->SetHeight(1, _height);
  }
  // 22 points leave 21 gaps, so a rope 10.5 units long has points 0.5 apart.
  _points_distance = (end_point - start_point).Length() / static_cast<float>(NUMBER_OF_POINTS - 1);
  for (int i = 0; i < NUMBER_OF_POINTS; ++i) {
    _points[static_cast<std::size_t>(i)] = Vec2::Lerp(
        start_point, end_point, static_cast<float>(i) / static_cast<float>(NUMBER_OF_POINTS - 1));
  }
}

void TearRope::FixedUpdate() {
  // Only every third point is tested, in order; the first in reach tears.
  const GameScript* race = GameScript::_game_script;
  if (_teared || !race || !race->set_up()) return;
  float radius = _dynamic_rope1 ? _dynamic_rope1->ROPE_RADIUS : 0.346f;
  // With the fallback radius of 0.346 and a character radius of 0.5, the reach is 1.192 units.
  float reach = race->character_radius() + 2.0f * radius;
  Vec2 body = race->CharacterPosition();
  Vec2 origin = transform().position().xy();
  // k runs 0, 3, 6 up to 21, so both ends of the rope are tested.
  for (int k = 0; k < NUMBER_OF_POINTS; k += 3) {
    if ((body - (origin + _points[static_cast<std::size_t>(k)])).SqrLength() < reach * reach) {
      Tear(k);
      return;
    }
  }
}

void TearRope::Tear(int tear_index) {
  // A tear at an end leaves that half a single point: it logs and stays hidden, and the
  // whole rope hangs from the other end.
  if (tear_index < 0 || tear_index >= NUMBER_OF_POINTS) return;
  // Both halves include point k: a tear at 9 gives the first half 10 points (0 to 9) and the
  // second 13 (21 back to 9). Each half is passed its outer end first and the tear second.
  int k = tear_index;
  _teared = true;
  if (_sprite_shape_controller) _sprite_shape_controller->set_enabled(false);
  ShowHalves(true);
  Vec2 origin = transform().position().xy();
  auto at = [&](int i) { return origin + _points[static_cast<std::size_t>(i)]; };
  if (_dynamic_rope1) {
    _dynamic_rope1->Init(at(0), at(k), k + 1, _height, 0.0f, 1.0f, false, TEAR_MESH_POINTS);
  }
  if (_dynamic_rope2) {
    _dynamic_rope2->Init(at(NUMBER_OF_POINTS - 1), at(k), NUMBER_OF_POINTS - k, _height, 0.0f, 1.0f,
                         false, TEAR_MESH_POINTS);
  }
}

VANTREL_REGISTER_COMPONENT(TearRope, [](auto& t) {
  t.Field("_start_init", &TearRope::_start_init).Method("Tear", &TearRope::Tear);
});

}  // namespace vantrel
