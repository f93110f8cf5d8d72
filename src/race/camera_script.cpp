/*
 * Keeps the race view on the character from a short memory of its positions and speeds. Awake
 * sizes both ring buffers, and SetStartPosition comes after it to give them a starting point and
 * to measure the background. Each CameraUpdate then sets the camera's position and zoom, which
 * UpdateBackgroundPosition reads, so the background has to be updated after the camera has moved.
 */
#include "race/camera_script.h"

#include <random>

#include "platform/game_object.h"
#include "platform/physics/physics_world.h"
#include "platform/reflection/component_registry.h"
#include "platform/render/camera.h"
#include "platform/time.h"
#include "race/camera_math.h"
#include "race/game_script.h"
#include "race/level_decorations.h"

namespace vantrel {

Vec2 CameraScript::_background_start_position;
Vec2 CameraScript::_background_start_scale;

void CameraScript::Awake() {
  // The view's width over height comes from the drawing camera beside this (the map preview
  // fits the map to it).
  if (auto* camera = GetComponent<Camera>()) _aspect = camera->aspect();
  // These are static and outlive a camera; clearing them lets the next SetStartPosition measure
  // its own level's background.
  _background_start_position = {};
  _background_start_scale = {};
  constexpr float dt = Time::FIXED_DELTA_TIME;
  position_history.assign(static_cast<std::size_t>(3.0f / dt), Vec2{});
  _player_velocity_history.assign(static_cast<std::size_t>(6.0f / dt), 0.0f);
}

void CameraScript::MoveTo(Vec2 position) {
  transform().set_position(Vec3(position, CAMERA_DEPTH));
}

void CameraScript::SetStartPosition(Vec2 position) {
  // With the whole history at the start point there is no look-ahead at first, and the matching
  // last position keeps the first step from reading as a huge speed.
  std::fill(position_history.begin(), position_history.end(), position);
  _last_player_position = position;
  Vec3 p = transform().position();
  transform().set_position(Vec3(position, p.z));
  _background_transform = nullptr;
  GameObject* level = _game_script ? _game_script->_level_object : nullptr;
  GameObject* background = level ? level->FindChild("Background") : nullptr;
  if (!background) {
    _background_start_position = {};
    _background_start_scale = {};
    return;
  }
  _background_transform = background;
  auto* properties = background->GetComponent<BackgroundProperties>();
  _background_DIS = properties ? properties->_DIS : 0.0f;
  // Measured only while still zero: once the parallax has moved and scaled the background,
  // measuring again would compound it. At _background_DIS 16.5, a background 4 units from the
  // camera is stored 8 away, and the factor 0.5 at zoom 8.25 brings it back to 4.
  if (_background_start_position == Vec2{}) {
    _background_start_position = camera_math::BackgroundStartPosition(
        background->transform().position().xy(), position, _background_DIS);
  }
  if (_background_start_scale == Vec2{}) {
    _background_start_scale = background->transform().local_scale;
  }
  UpdateBackgroundPosition();
}

void CameraScript::UpdateBackgroundPosition() {
  if (!_background_transform) return;
  camera_math::Parallax p = camera_math::BackgroundParallax(
      transform().position().xy(), _orthographic_size, _background_DIS, _background_start_position,
      _background_start_scale);
  _background_transform->transform().local_scale = p.scale;
  _background_transform->transform().set_position(Vec3(p.position, BACKGROUND_DEPTH));
}

void CameraScript::Shake(float shake_intensity) {
  // A new shake replaces the running one, even a stronger one; strength 0.5 lasts 0.1 seconds.
  _shake_intensity = shake_intensity;
  _shake_frames = camera_math::ShakeFrames(shake_intensity, Time::FIXED_DELTA_TIME);
}

float CameraScript::AverageSpeed() const {
  if (_player_velocity_history.empty()) return 0.0f;
  return _player_velocity_running_sum / static_cast<float>(_player_velocity_history.size());
}

void CameraScript::CameraUpdate() {
  if (!_following_player || !_game_script || position_history.empty()) return;
  constexpr float dt = Time::FIXED_DELTA_TIME;
  GameScript& race = *_game_script;
  // The character's position now and 3 seconds ago.
  Vec2 p = race.CharacterPosition();
  position_history[static_cast<std::size_t>(_next_history_index)] = p;
  _next_history_index = (_next_history_index + 1) % static_cast<int>(position_history.size());
  // After the advance the index is at the oldest entry, the one the next step overwrites.
  Vec2 h = position_history[static_cast<std::size_t>(_next_history_index)];

  // Speed and its 6-second average.
  float s = 0.0f;
  if (race.state() == GameScript::State::Rope) {
    // A swing slows to nothing at its ends, so its speed at the bottom is used, which keeps the
    // zoom from pumping in and out.
    s = camera_math::BottomOfSwingSpeed(
        race.core()._rope._rope_angular_velocity, race.core()._rope._rope_distance,
        race.core()._rope._rope_rotation, dt, PhysicsWorld::Of(app()).gravity().y);
  } else {
    s = (p - _last_player_position).Length() / dt;
  }
  _last_player_position = p;
  auto index = static_cast<std::size_t>(_player_velocity_history_index);
  // The oldest speed must leave the sum before its entry is overwritten below, or the average
  // would drift.
  _player_velocity_running_sum += s - _player_velocity_history[index];
  _player_velocity_history[index] = s;
  _player_velocity_history_index =
      (_player_velocity_history_index + 1) % static_cast<int>(_player_velocity_history.size());
  float avg = AverageSpeed();

  // The follow window.
  Vec2 old = transform().position().xy();
  // If the character went from x 0 to 10 in 3 seconds, the look-ahead point is 11.5 and a camera
  // at 0 moves to 4.5.
  Vec2 clamped{camera_math::FollowAxis(old.x, p.x, h.x, MIN_X, MAX_X),
               camera_math::FollowAxis(old.y, p.y, h.y, MIN_Y, MAX_Y)};
  if (race.state() == GameScript::State::Rope) {
    clamped.y = camera_math::ShowRopeAnchor(clamped.y, p.y, race.core()._rope._rope_joint.y,
                                            _orthographic_size, ANCHOR_MARGIN,
                                            ANCHOR_RISE_SPEED * dt, MAX_Y);
  }

  // Shake, from the race's own generator so a run repeats.
  Vec2 shake;
  if (_shake_frames > 0) {
    --_shake_frames;
    std::uniform_int_distribution<int> offset(-50, 50);
    float unit = 0.0004f * _shake_intensity * _orthographic_size;
    // An extra draw would shift the later numbers of the shared generator. At strength 1 and zoom
    // 8.25 the offset reaches 0.165 units on each axis.
    int i = offset(race._race_random);
    int j = offset(race._race_random);
    shake = Vec2{static_cast<float>(i) * unit, static_cast<float>(j) * unit};
  }
  _velocity = clamped - old;
  // An average speed of 5 aims at zoom 9.25, about 1.7 seconds away from 8.25.
  _orthographic_size =
      camera_math::MoveTowards(_orthographic_size, camera_math::ZoomTarget(avg), 0.6f * dt);
  transform().set_position(Vec3(clamped + shake, CAMERA_DEPTH));
}

VANTREL_REGISTER_COMPONENT(CameraScript, [](auto& t) {
  t.Field("_orthographic_size", &CameraScript::_orthographic_size)
      .Field("_following_player", &CameraScript::_following_player);
});

}  // namespace vantrel
