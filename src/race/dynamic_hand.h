#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/vec2.h"

namespace vantrel {

class GameObject;

// A dangling arm fixed to a character's shoulder. The race needs its tip (the last point) to
// collect coins. The arm here hangs straight down from the shoulder as it follows the body; the
// rope drawing's soft chain (sag, swing, pushes) replaces HandPhysicsUpdate without changing
// this interface.
class DynamicHand : public Component {
 public:
  enum class HandMaterialType { MainCharacter = 0, Replay = 1, Menu = 2 };
  static constexpr int HAND_POINTS = 4;

  void Init(GameObject* follow_object, GameObject* animation_follow, Vec2 object_offset,
            int hand1_sorting_order, int hand2_sorting_order, float size, float height,
            int number_of_mesh_points);
  void SetHand(int hand_index, HandMaterialType material_type);
  void UpdateSorting(int sorting_order1, int sorting_order2);
  // Follows the body by one step (done on each fixed step).
  void HandPhysicsUpdate(float dt);

  bool HasPoints() const { return !_rope_points.empty(); }
  Vec2 TipPosition() const { return _rope_points.back(); }

  std::vector<Vec2> _rope_points;
  GameObject* _follow_object = nullptr;
  GameObject* _animation_follow = nullptr;
  Vec2 _object_offset;
  float _size = 0.0f;
  float _rope_width = 0.0f;
  int _hand_index = 4;
  HandMaterialType _material_type = HandMaterialType::MainCharacter;
  int _hand1_sorting_order = 0;
  int _hand2_sorting_order = 0;
  int _number_of_mesh_points = 0;
  bool _hand_initialized = false;

 protected:
  void FixedUpdate() override;

 private:
  Vec2 Shoulder() const;
};

}  // namespace vantrel
