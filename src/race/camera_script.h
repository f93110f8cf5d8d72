#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/vec2.h"

namespace vantrel {

class GameObject;
class GameScript;

// The race camera: follows the character with a window that leans ahead of the motion, zooms
// out with the average speed, shakes on hard impacts, and moves the level background with a
// parallax. The zoom (half the view's height in world units) and the aspect are this script's;
// the drawing's orthographic camera takes them from here.
class CameraScript : public Component {
 public:
  static constexpr float CAMERA_MIN_ZOON = 8.25f;
  static constexpr float CAMERA_MAX_ZOON = 10.25f;
  static constexpr float DISTANCE_MULTIPLIER = 0.15f;
  static constexpr float CAMERA_DEPTH = -10.0f;
  static constexpr float BACKGROUND_DEPTH = 100.0f;
  static constexpr float MIN_X = -7.0f;
  static constexpr float MAX_X = 7.0f;
  static constexpr float MIN_Y = -2.0f;
  static constexpr float MAX_Y = 5.0f;
  // While hanging: how far below the view's top the rope's anchor is kept in sight, and how fast
  // (units per second) the camera may rise for it.
  static constexpr float ANCHOR_MARGIN = 1.0f;
  static constexpr float ANCHOR_RISE_SPEED = 6.0f;
  static constexpr float FUT_MIN_X = -7.0f;
  static constexpr float FUT_MAX_X = 7.0f;
  static constexpr float FUT_MIN_Y = -2.0f;
  static constexpr float FUT_MAX_Y = 5.0f;

  bool _following_player = true;
  GameObject* player = nullptr;
  GameScript* _game_script = nullptr;
  float _orthographic_size = CAMERA_MIN_ZOON;
  float _aspect = 16.0f / 9.0f;  // width over height

  Vec2 _velocity;
  int _shake_frames = 0;
  float _shake_intensity = 0.0f;
  std::vector<Vec2> position_history;
  int _next_history_index = 0;
  std::vector<float> _player_velocity_history;
  float _player_velocity_running_sum = 0.0f;
  int _player_velocity_history_index = 0;
  Vec2 _last_player_position;
  GameObject* _background_transform = nullptr;
  float _background_DIS = 0.0f;
  static Vec2 _background_start_position;
  static Vec2 _background_start_scale;

  void SetStartPosition(Vec2 position);
  void CameraUpdate();
  void UpdateBackgroundPosition();
  void Shake(float shake_intensity);
  // Places the camera (at its depth) without following.
  void MoveTo(Vec2 position);
  float AverageSpeed() const;

 protected:
  void Awake() override;
};

}  // namespace vantrel
