/*
 * Keeps four points hanging in a straight vertical line below a body's shoulder and recomputes
 * them on each fixed step. Init fixes the shoulder's offset and the arm's length, Shoulder turns
 * that offset with the body, and HandPhysicsUpdate lays the points out from there.
 */
#include "race/dynamic_hand.h"

#include <cmath>

#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/time.h"

namespace vantrel {

void DynamicHand::Init(GameObject* follow_object, GameObject* animation_follow, Vec2 object_offset,
                       int hand1_sorting_order, int hand2_sorting_order, float size, float height,
                       int number_of_mesh_points) {
  _follow_object = follow_object;
  _animation_follow = animation_follow;
  Vec2 scale = follow_object ? follow_object->transform().lossy_scale() : Vec2{1, 1};
  // The scale is read once, here, and without its sign, so a mirrored body does not mirror the
  // offset.
  _object_offset = {object_offset.x * std::fabs(scale.x), object_offset.y * std::fabs(scale.y)};
  _hand1_sorting_order = hand1_sorting_order;
  _hand2_sorting_order = hand2_sorting_order;
  _size = size;
  _rope_width = height;
  _number_of_mesh_points = number_of_mesh_points;
  _rope_points.assign(HAND_POINTS, Vec2{});
  // Without a body the points exist but stay at the origin, and this flag keeps Shoulder from
  // using the null pointer.
  _hand_initialized = follow_object != nullptr;
  HandPhysicsUpdate(Time::FIXED_DELTA_TIME);
}

// Init writes _rope_width too, so whichever of the two runs last decides the width.
void DynamicHand::SetHand(int hand_index, HandMaterialType material_type) {
  _hand_index = hand_index < 2 || hand_index > 6 ? 4 : hand_index;
  _material_type = material_type;
  _rope_width = _hand_index == 2 ? 0.432f : (_hand_index == 3 ? 0.378f : 0.54f);
}

void DynamicHand::UpdateSorting(int sorting_order1, int sorting_order2) {
  _hand1_sorting_order = sorting_order1;
  _hand2_sorting_order = sorting_order2;
}

Vec2 DynamicHand::Shoulder() const {
  const Transform& t = _follow_object->transform();
  float a = t.rotation() * 3.14159265358979f / 180.0f;
  Vec2 o = _object_offset;
  return t.position().xy() +
         Vec2{o.x * std::cos(a) - o.y * std::sin(a), o.x * std::sin(a) + o.y * std::cos(a)};
}

void DynamicHand::HandPhysicsUpdate(float dt) {
  if (dt == 0.0f || !_hand_initialized || _rope_points.empty()) return;
  Vec2 shoulder = Shoulder();
  // Four points leave three gaps: a size of 3 puts them 0, 1, 2 and 3 below the shoulder, so the
  // tip hangs the full size down.
  float spacing = _size / static_cast<float>(_rope_points.size() - 1);
  for (std::size_t i = 0; i < _rope_points.size(); ++i) {
    _rope_points[i] = shoulder + Vec2{0.0f, -spacing * static_cast<float>(i)};
  }
}

void DynamicHand::FixedUpdate() {
  HandPhysicsUpdate(Time::FIXED_DELTA_TIME);
}

VANTREL_REGISTER_COMPONENT(DynamicHand,
                           [](auto& t) { t.Field("_hand_index", &DynamicHand::_hand_index); });

}  // namespace vantrel
