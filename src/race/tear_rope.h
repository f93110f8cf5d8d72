#pragma once

#include <array>

#include "platform/component.h"
#include "platform/vec2.h"

namespace vantrel {

class DynamicRope;
class Spline;
class SpriteShapeRenderer;

// A level object: a rope stretched between two points (a two-point spline drawn by the object's
// spline-shape renderer) that tears where the character touches it; the two halves then hang
// from their ends as soft ropes (_dynamic_rope1, _dynamic_rope2, hidden until then). It stays
// torn until Init is called again.
class TearRope : public Component {
 public:
  static constexpr int NUMBER_OF_POINTS = 22;

  bool _start_init = true;
  DynamicRope* _dynamic_rope1 = nullptr;
  DynamicRope* _dynamic_rope2 = nullptr;
  SpriteShapeRenderer* _sprite_shape_controller = nullptr;
  Spline* _spline = nullptr;
  float _height = 1.0f;
  std::array<Vec2, NUMBER_OF_POINTS> _points{};  // along the intact rope, relative to the object
  float _points_distance = 0.0f;
  bool _teared = false;

  void Init(Vec2 start_point, Vec2 end_point);
  void Tear(int tear_index);

 protected:
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;

 private:
  void ShowHalves(bool shown);
};

}  // namespace vantrel
