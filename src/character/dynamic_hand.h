#pragma once

#include "character/dynamic_rope.h"

namespace vantrel {

class GameObject;

// A dangling arm: a soft chain of four points hanging from a shoulder of a character's drawn
// body. The shoulder follows the body's place and turn (and, with an animation to follow, bobs
// with its cycle); the rest of the arm follows the turn gradually and swings on its own. The far
// arm is drawn behind the body. The race collects coins with the arm's tip.
class DynamicHand : public DynamicRope {
 public:
  enum class HandMaterialType { MainCharacter = 0, Replay = 1, Menu = 2 };
  static constexpr int HAND_POINTS = 4;
  static constexpr float HAND_POINTS_DISTANCE = 0.2166672f;
  static constexpr float ADDED_HEAD = 0.07f;
  static constexpr float ADDED_TAIL = 0.45f;

  GameObject* _follow_object = nullptr;
  GameObject* _animation_follow = nullptr;
  Vec2 _object_offset;
  float _last_rotation = 0.0f;  // radians
  Vec2 _last_point0;
  bool _hand_initialized = false;
  int _hand1_sorting_order = 0;
  int _hand2_sorting_order = 0;
  int _hand_index = 4;
  HandMaterialType _material_type = HandMaterialType::MainCharacter;

  void Init(GameObject* follow_object, GameObject* animation_follow, Vec2 object_offset,
            int hand1_sorting_order, int hand2_sorting_order, float size, float height,
            int number_of_mesh_points);
  void SetHand(int hand_index, HandMaterialType material_type);
  void UpdateSorting(int sorting_order1, int sorting_order2);
  void HandPhysicsUpdate(float delta_time) override;
  // From the next update on, the arm's tip is pulled toward `target` (world) with an
  // acceleration of `pull` per unit away, at most `max_pull`, so the arm swings there under its
  // own constraints and against gravity; until StopReaching.
  void ReachToward(Vec2 target, float pull, float max_pull);
  void StopReaching() { _reaching = false; }
  bool reaching() const { return _reaching; }

  // The width an arm of this hand is drawn with.
  static float HandWidth(int hand_index);
  // Hand numbers outside the pictures (2 to 6) draw hand 4.
  static int HandPicture(int hand_index);

  bool HasPoints() const { return !_rope_points.empty(); }
  Vec2 TipPosition() const { return _rope_points.back()._position; }

 private:
  // The body's place (bobbing with its animation) and its turn, in radians.
  Vec2 Base(float* angle) const;
  int CurrentSortingOrder() const;
  bool _reaching = false;
  Vec2 _reach_target;
  float _reach_pull = 0.0f;
  float _reach_max_pull = 0.0f;
};

}  // namespace vantrel
