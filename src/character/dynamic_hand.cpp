/*
 * Hangs an arm from a moving body as a chain of rope points. Init ties the chain to the body and
 * must succeed before HandPhysicsUpdate does anything. Each update then picks the sorting order,
 * pins the first point to the shoulder, turns the others part of the way with the body and, while
 * reaching, adds velocity towards the target. SetHand chooses the look and width separately from
 * that motion.
 */
#include "character/dynamic_hand.h"

#include <algorithm>
#include <cmath>

#include "character/manual_alpha_shader_script.h"
#include "economy/skin_data.h"
#include "platform/animation/animator.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sprite_shape_renderer.h"
#include "platform/resources/resources.h"

namespace vantrel {

namespace {
constexpr float DEGREES_TO_RADIANS = 3.14159265358979f / 180.0f;

// Turns counterclockwise about the origin: (1, 0) by a quarter turn becomes (0, 1).
Vec2 Rotate(Vec2 v, float a) {
  return {v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a)};
}
}  // namespace

int DynamicHand::HandPicture(int hand_index) {
  return SkinData::HandPictureNumber(hand_index);
}

float DynamicHand::HandWidth(int hand_index) {
  switch (HandPicture(hand_index)) {
    case 2:
      return 0.432f;
    case 3:
      return 0.378f;
    default:
      return 0.54f;
  }
}

// Returns the body's position and writes its rotation in radians to `angle`. The followed object
// must be set, as it is used unchecked.
Vec2 DynamicHand::Base(float* angle) const {
  const Transform& body = _follow_object->transform();
  *angle = body.rotation() * DEGREES_TO_RADIANS;
  Vec2 base = body.position().xy();
  if (_animation_follow) {
    const Animator* animator = _animation_follow->GetComponent<Animator>();
    if (animator && !animator->current_state().empty()) {
      float t = animator->normalized_time();
      float phase = t - std::floor(t);
      // The shoulder bobs with the animation cycle: phase 0 lowers it by 0.15 * 0.5 = 0.075, and
      // phase 0.5 leaves it level.
      base.y -= 0.15f * std::fabs(phase - 0.5f);
    }
  }
  return base;
}

void DynamicHand::Init(GameObject* follow_object, GameObject* animation_follow, Vec2 object_offset,
                       int hand1_sorting_order, int hand2_sorting_order, float size, float height,
                       int number_of_mesh_points) {
  // Without a body the arm stays uninitialized, and HandPhysicsUpdate keeps returning early.
  if (!follow_object) return;
  _follow_object = follow_object;
  _animation_follow = animation_follow;
  Vec2 scale = follow_object->transform().lossy_scale();
  // Only the size of the scale is used, so a mirrored body does not flip the offset: scale -2
  // turns x -0.35 into -0.7. CurrentSortingOrder relies on that sign.
  _object_offset = {object_offset.x * std::fabs(scale.x), object_offset.y * std::fabs(scale.y)};
  _hand1_sorting_order = hand1_sorting_order;
  _hand2_sorting_order = hand2_sorting_order;
  float a = 0.0f;
  Vec2 base = Base(&a);
  Vec2 shoulder = base + Rotate(_object_offset, a);
  DynamicRope::Init(shoulder, shoulder + Vec2{0.0f, -size}, HAND_POINTS, ADDED_HEAD, ADDED_TAIL,
                    height, true, number_of_mesh_points);
  // Starting from the present angle makes the first update see only the turn since Init.
  _last_rotation = a;
  _last_point0 = base;
  _hand_initialized = true;
  UpdateSorting(hand1_sorting_order, hand2_sorting_order);
}

void DynamicHand::SetHand(int hand_index, HandMaterialType material_type) {
  _hand_index = HandPicture(hand_index);
  _material_type = material_type;
  std::string n = std::to_string(_hand_index);
  FindRenderers();
  Resources& resources = app().resources();
  if (MeshRenderer* mesh = mesh_renderer()) {
    switch (material_type) {
      case HandMaterialType::MainCharacter:
        mesh->material = resources.LoadMaterial("Hands/Hand" + n + "MaterialUnlit");
        break;
      case HandMaterialType::Menu:
        mesh->material = resources.LoadMaterial("Hands/Hand" + n + "Material");
        break;
      case HandMaterialType::Replay: {
        auto* shader = GetComponent<ManualAlphaShaderScript>();
        // An existing component is reused, so changing the hand again does not stack up a second
        // one.
        if (!shader) shader = &game_object().AddComponent<ManualAlphaShaderScript>();
        // Copied at this moment, so `_surroundings` has to be set before SetHand, as BuildArm
        // does.
        shader->_surroundings = _surroundings;
        shader->SetTexture(resources.LoadTexture("Hands/hands" + n));
        break;
      }
    }
  }
  _rope_width = HandWidth(_hand_index);
  POINTS_DISTANCE = HAND_POINTS_DISTANCE;
  _added_head = ADDED_HEAD;
  _added_tail = ADDED_TAIL;
}

void DynamicHand::UpdateSorting(int sorting_order1, int sorting_order2) {
  _hand1_sorting_order = sorting_order1;
  _hand2_sorting_order = sorting_order2;
  // CurrentSortingOrder dereferences the body, so before Init the first order stands in.
  int order = _follow_object ? CurrentSortingOrder() : sorting_order1;
  if (MeshRenderer* mesh = mesh_renderer()) mesh->sorting_order = order;
  if (SpriteShapeRenderer* shape = sprite_shape()) shape->sorting_order = order;
}

// The arm on the side the body faces goes behind it.
int DynamicHand::CurrentSortingOrder() const {
  float facing = _follow_object->transform().lossy_scale().x;
  // Facing right (scale above 0), the arm at positive x takes the first order and the other the
  // second; facing left swaps them. Zero counts as left for both values.
  bool same_side =
      (facing > 0.0f && _object_offset.x > 0.0f) || (facing <= 0.0f && _object_offset.x <= 0.0f);
  return same_side ? _hand1_sorting_order : _hand2_sorting_order;
}

void DynamicHand::HandPhysicsUpdate(float delta_time) {
  // The initialized flag also guarantees a body for the calls below. A zero step leaves
  // `_last_rotation` alone, so a turn made meanwhile is picked up by the next real step.
  if (delta_time == 0.0f || !_hand_initialized || _rope_points.empty()) return;
  int order = CurrentSortingOrder();
  if (MeshRenderer* mesh = mesh_renderer()) mesh->sorting_order = order;
  if (SpriteShapeRenderer* shape = sprite_shape()) shape->sorting_order = order;
  // The shoulder turns with the body.
  float a = 0.0f;
  Vec2 base = Base(&a);
  Vec2 shoulder = base + Rotate(_object_offset, a);
  _start_position = shoulder;
  _rope_points[0]._position = shoulder;
  // The rest of the arm follows the body's turn a little at a time.
  float turn = a - _last_rotation;
  // Starts at 1 because point 0 was just fixed to the shoulder.
  for (std::size_t i = 1; i < _rope_points.size(); ++i) {
    Vec2& p = _rope_points[i]._position;
    Vec2 turned = base + Rotate(p - base, turn);
    p = Vec2::Lerp(p, turned, ROTATION_RATIO);
    PositionUpdated(static_cast<int>(i), delta_time);
  }
  _last_rotation = a;
  _last_point0 = base;
  if (_reaching) {
    // Every point is drawn to the target, the tip most, the elbow less: the arm straightens
    // toward it rather than folding.
    Vec2 arm = (_rope_points.back()._position - shoulder).Normalized();
    const std::size_t n = _rope_points.size();
    for (std::size_t i = 1; i < n; ++i) {
      RopePointInfo& p = _rope_points[i];
      Vec2 to = _reach_target - p._position;
      float d = to.Length();
      // A point already on the target has no direction to be pulled in, and dividing by its
      // distance would blow up.
      if (d <= 1e-5f) continue;
      Vec2 pull = to / d;
      // A straight arm pulled back along itself only squeezes: the pull turns to the body's
      // outside, so the arm swings round to the point.
      if (arm.x * pull.x + arm.y * pull.y < -0.9f) {
        float outside = _object_offset.x >= 0.0f ? 1.0f : -1.0f;
        // For an arm hanging straight down, (0, -1), the sideways vector is (1, 0). An arm on the
        // right pulled straight up then gets (0.5, 1) normalized, about (0.45, 0.89).
        pull = (pull + Vec2{-arm.y, arm.x} * (0.5f * outside)).Normalized();
      }
      // Rises evenly along the chain: with five points, point 1 gets 0.25 and the tip 1. The loop
      // body needs at least two points, so n - 1 is never 0 here.
      float weight = static_cast<float>(i) / static_cast<float>(n - 1);
      // The pull grows with distance up to the cap, and scaling by the time step keeps it an
      // acceleration whatever the frame rate.
      p._velocity += pull * (weight * std::min(d * _reach_pull, _reach_max_pull) * delta_time);
    }
  }
}

// Only records the request; the points feel it in the next HandPhysicsUpdate.
void DynamicHand::ReachToward(Vec2 target, float pull, float max_pull) {
  _reaching = true;
  _reach_target = target;
  _reach_pull = pull;
  _reach_max_pull = max_pull;
}

VANTREL_REGISTER_COMPONENT(DynamicHand,
                           [](auto& t) { t.Field("_hand_index", &DynamicHand::_hand_index); });

}  // namespace vantrel
