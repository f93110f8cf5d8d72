// The rope: set-up from the chosen rope, the throw, attaching, the swing integrated by hand in
// polar form about the anchor, collision resolution against the walls, wrapping round corners and
// unwrapping, the speed limit and the release.
#include <algorithm>
#include <cmath>

#include "character/character_look.h"
#include "character/rope_thread_script.h"
#include "economy/ropes_data.h"
#include "economy/skin_data.h"
#include "platform/animation/animator.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/texture.h"
#include "platform/resources/resources.h"
#include "race/game_script.h"
#include "race/player_audio_script.h"
#include "race/race_choice.h"
#include "race/rope_math.h"
#include "replays/replay_recorder.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

using rope_math::PI;

PhysicsWorld& GameScript::World() const {
  if (!_world) _world = &PhysicsWorld::Of(app());
  return *_world;
}

bool GameScript::WallAt(Vec2 point) const {
  return World().OverlapPoint(point, _wall_mask) != nullptr;
}

bool GameScript::WallOverlapsCircle(Vec2 centre, float radius) const {
  return World().OverlapCircle(centre, radius, _wall_mask) != nullptr;
}

// The rope's pictures: its texture on the thread and the segments, its hook at the rope's end;
// the skin's picture and trail. A rope without pictures of its own is drawn as rope 0.
void GameScript::SetRopePictures(int rope) {
  Resources& resources = app().resources();
  auto named = [&](int r, const char* what) {
    return "Rope" + std::to_string(r) + "/" + what + std::to_string(r);
  };
  int drawn = rope;
  if (!resources.Find(named(rope, "rope"), {".png", ".svg"})) {
    Log::Info("Rope {} has no pictures: drawn as rope 0", rope);
    drawn = 0;
  }
  std::shared_ptr<Texture> texture = resources.LoadTexture(named(drawn, "rope"));
  if (_rope_thread_script) {
    _rope_thread_script->SetLayer(PLAYER_LAYER + draw_orders::PLAYER_ROPE_THREAD);
    _rope_thread_script->SetTexture(texture);
  }
  for (std::size_t i = 0; i < _rope_threads_script.size(); ++i) {
    _rope_threads_script[i]->SetLayer(PLAYER_LAYER + draw_orders::PLAYER_TOP_ROPE_SEGMENT -
                                      static_cast<int>(i));
    _rope_threads_script[i]->SetTexture(texture);
    _rope_threads_script[i]->SetEnabled(false);
  }
  if (auto* end = _rope_end ? _rope_end->GetComponent<SpriteRenderer>() : nullptr) {
    end->sprite = resources.LoadSprite(named(drawn, "rope_end"));
    end->sorting_order = PLAYER_LAYER + draw_orders::PLAYER_ROPE_END;
  }
  if (_character_animation_object) {
    int skin = SkinData::GetSkinData(app().prefs()).skin;
    character_look::ApplySkin(*_character_animation_object, _trail, skin, resources);
    if (auto* sprite = _character_animation_object->GetComponent<SpriteRenderer>()) {
      sprite->sorting_order = PLAYER_LAYER + draw_orders::PLAYER_BODY;
    }
  }
}

// *Rope set-up.*
void GameScript::SetRopeProperties() {
  PreferenceStore& prefs = app().prefs();
  GameData* game_data = GameData::game_data;
  int level_number = CurrentLevel();
  // The first online race is always run with the first rope.
  int rope = prefs.GetInt(PrefKeys::CURRENT_ROPE, 0);
  if (game_data && game_data->_game_mode == GameData::GameMode::Multiplayer && level_number == 1) {
    rope = 0;
  }
  // A "CurrentRope" that is not in the catalogue or not owned races the first rope, whose stats
  // are always defined, rather than stats of a rope at level 0.
  if (rope < 0 || rope >= RopesData::TOTAL_ROPES_COUNT || RopesData::RopeLevel(prefs, rope) < 1) {
    rope = 0;
  }
  // The recorder notes the rope and skin of the run.
  if (game_data && game_data->_replay_recorder) {
    SkinData skin = SkinData::GetSkinData(prefs);
    ReplayData& buffer = game_data->_replay_recorder->_replay_data;
    buffer._skin_number = skin.skin;
    buffer._hand_number = skin.hand;
    buffer._rope_number = rope;
  }
  // The character's and the rope's pictures and drawing orders.
  SetRopePictures(rope);
  int level = std::max(1, RopesData::RopeLevel(prefs, rope));
  if (level_number == 1) level = 1;
  _rope_left_right_speed = RopesData::SwingValue(rope, level);
  _rope_up_down_speed = RopesData::PushPullValue(rope, level);
  MAX_ROPE_DISTANCE = RopesData::LengthValue(rope, level);
  _rope_wall_kick = RopesData::WallKickValue(rope, level);
  _rope_throw_speed = RopesData::ThrowSpeedValue(rope, level);
  Log::Info("Swing = {}", _rope_left_right_speed);
  Log::Info("PushPull = {}", _rope_up_down_speed);
  Log::Info("Length = {}", MAX_ROPE_DISTANCE);
  Log::Info("Wall Kick = {}", _rope_wall_kick);
  Log::Info("Throw Speed = {}", _rope_throw_speed);
}

void GameScript::HandleMaxRopeVelocity() {
  _rope_angular_velocity =
      rope_math::LimitRopeAngularVelocity(_rope_angular_velocity, _rope_distance, DeltaTime());
}

// *Swing step.*
void GameScript::HandleRopeState() {
  if (_tutorial_kinematic) return;
  const float dt = DeltaTime();
  float& theta = _rope_rotation;
  float& r = _rope_distance;
  float& omega = _rope_angular_velocity;
  const float theta0 = theta;
  const float r0 = r;
  // The free swing; then the walls have their say.
  rope_math::Swing swing{theta, r, omega};
  rope_math::SwingControls controls;
  controls.left = LeftPressed();
  controls.right = RightPressed();
  controls.up = UpPressed();
  controls.down = DownPressed();
  controls.left_right_speed = _rope_left_right_speed;
  controls.up_down_speed = _rope_up_down_speed;
  controls.min_distance = MIN_ROPE_DISTANCE;
  controls.max_distance = MAX_ROPE_DISTANCE - _rope_threads_distance;
  bool changed_distance_up = rope_math::SwingStep(swing, World().gravity(), dt, controls);
  theta = swing.rotation;
  r = swing.distance;
  omega = swing.angular_velocity;
  const float L = r;
  Vec2 candidate = _rope_joint + Vec2{std::cos(theta), std::sin(theta)} * r;
  float volume = 0.0f;
  if (WallOverlapsCircle(candidate, _character_radius)) {
    // Resolution.
    const float range = 10.0f * _character_radius;
    const float step = _character_radius / 100.0f;
    Vec2 direction{std::cos(theta), std::sin(theta)};
    float h = 0.0f;
    if (_was_prev_state_rope) {
      if (L != r0) h = GetDistanceUpDownHit(changed_distance_up, direction, range, step);
    } else {
      float hu = GetDistanceUpDownHit(true, direction, range, step);
      float hd = GetDistanceUpDownHit(false, direction, range, step);
      if (hd == 0.0f) {
        changed_distance_up = true;
        h = hu;
      } else {
        changed_distance_up = hu != 0.0f && hu < hd;
        h = changed_distance_up ? hu : hd;
      }
    }
    float back = GetDistanceLeftRightHit(true, range, step);
    float on = GetDistanceLeftRightHit(false, range, step);
    bool s = omega > 0.0f;
    if (!_was_prev_state_rope) {
      // Just attached: only one way along the arc counts.
      if (!(on == 0.0f || (back != 0.0f && back < on))) {
        s = !s;
        back = on;
      }
      on = 0.0f;
    }
    if (h == 0.0f && back == 0.0f) {
      Log::Info("ERROR NO HAPPY PLACE joint=({}, {}) r={} throwing={}", _rope_joint.x,
                _rope_joint.y, r, _throwing_rope);
      theta = theta0;
      r = r0;
    } else if (back != 0.0f && (back < h || h == 0.0f)) {
      theta = s ? theta - back / r : theta + back / r;
    } else {
      r = changed_distance_up ? r + h : r - h;
    }
    // The swing rebounds off the wall it met.
    if (on == 0.0f || (back != 0.0f && back < on)) {
      float v = std::fabs(omega * r) / dt;
      volume = rope_math::RopeHitVolume(v);
      if (_player_audio_script) _player_audio_script->CharacterRopeHitSound(volume);
      omega = -_rope_wall_kick * omega;
      HandleMaxRopeVelocity();
      if (static_cast<float>(_clock._frame_count - _last_hit_frame) < 0.04f / dt) omega *= 0.8f;
      _last_hit_frame = _clock._frame_count;
      if (v > MIN_CHARACTER_ROPE_HIT_MAGNITUDE)
        Wobble(theta * 180.0f / PI, v > MAX_CHARACTER_ROPE_HIT_MAGNITUDE);
    }
  }
  Vec2 body = _rope_joint + Vec2{std::cos(theta), std::sin(theta)} * r;
  SetCharacterPosition(body);
  if (volume > 0.0f) {
    ShowEffect(_effect_wall_collision, "Energy6_0",
               body + (candidate - body).Normalized() * _character_radius);
  }
  // Diagnostics only.
  if (WallOverlapsCircle(body, _character_radius)) {
    Log::Info("ERROR, should not be touching wall r={} theta={}", r, theta);
  }
}

// *Searching a free position.*
float GameScript::GetDistanceUpDownHit(bool changed_distance_up, Vec2 rope_direction,
                                       float max_size, float step_size) {
  return rope_math::SearchFreeDistance(max_size, step_size, [&](float d) {
    return IsDistanceUpDownHit(d, changed_distance_up, rope_direction);
  });
}

bool GameScript::IsDistanceUpDownHit(float hit_distance, bool changed_distance_up,
                                     Vec2 rope_direction) {
  Vec2 start = _rope_joint + rope_direction * _rope_distance;
  Vec2 moved;
  if (changed_distance_up) {
    // Undo a pull-up: outward.
    if (_rope_distance + hit_distance > MAX_ROPE_DISTANCE - _rope_threads_distance) return true;
    moved = start + rope_direction * hit_distance;
  } else {
    // Undo a let-out: inward.
    if (_rope_distance - hit_distance < MIN_ROPE_DISTANCE) return true;
    moved = start - rope_direction * hit_distance;
  }
  return WallOverlapsCircle(moved, _character_radius);
}

float GameScript::GetDistanceLeftRightHit(bool forward, float max_size, float step_size) {
  return rope_math::SearchFreeDistance(
      max_size, step_size, [&](float d) { return IsDistanceLeftRightHit(forward ? d : -d); });
}

bool GameScript::IsDistanceLeftRightHit(float hit_distance) {
  float r = _rope_distance;
  float angle = _rope_angular_velocity > 0.0f ? _rope_rotation - hit_distance / r
                                              : _rope_rotation + hit_distance / r;
  return WallOverlapsCircle(_rope_joint + Vec2{std::cos(angle), std::sin(angle)} * r,
                            _character_radius);
}

void GameScript::CalculateRopeThrowRotation() {
  if (_state != State::Rope) return;
  _throw_rope_rotation = rope_math::RopeThrowRotation(_rope_rotation, _controls_pro_roper);
}

// *Throw hits a wall.*
void GameScript::CheckRopeWallCollision() {
  Vec2 direction{std::cos(_rope_rotation), std::sin(_rope_rotation)};
  Vec2 origin = CharacterPosition() - direction * _character_radius;
  float length = _rope_distance - _character_radius;
  if (length <= 0.0f) return;
  int hits = World().Raycast(origin, -direction, length, _wall_mask, _raycast_hit);
  if (hits > 0) SetRope(_raycast_hit[0].point);
}

void GameScript::SetRope(Vec2 rope_point) {
  bool was_throwing = _throwing_rope;
  if (was_throwing) {
    if (_rope_end) {
      _rope_end->SetActive(true);
      _rope_end->transform().set_position(rope_point);
    }
    if (_state != State::Rope && _player_audio_script) _player_audio_script->RopeHitSound(1.0f);
    _attach_velocity = rigid_body->velocity();
    _state = State::Rope;
    rigid_body->set_body_type(RigidBody::BodyType::Kinematic);
    _throwing_rope = false;
  }
  if (_state == State::Rope) AddRopePoint(rope_point);
  // While the rope places the body it takes no part in the physics.
  if (was_throwing) _character_physics->SetActive(false);
}

void GameScript::AddRopePoint(Vec2 rope_point) {
  const int n = _rope_points_count;
  if (n >= MAX_ROPE_POINTS) {
    Log::Info("Reached MAX_ROPE_POINTS");
    return;
  }
  Vec2 body = CharacterPosition();
  float new_length = 0.0f;
  if (n > 0) {
    // A wrap round a corner.
    Vec2 q = _rope_points[static_cast<std::size_t>(n - 1)];
    if ((q - rope_point).SqrLength() < 0.010000001f) return;
    if (WallAt(body)) return;
    RopeThreadScript& segment = *_rope_threads_script[static_cast<std::size_t>(n - 1)];
    segment.SetEnabled(true);
    segment.SavePosition(q, rope_point, _rope_threads_distance);
    _rope_points_side[static_cast<std::size_t>(n - 1)] =
        rope_math::WrapCornerSide(q, rope_point, [&](Vec2 p) { return WallAt(p); });
    float fixed = Vec2::Distance(rope_point, q);
    new_length = _rope_distance - fixed;
    _rope_threads_distance += fixed;
  } else {
    new_length = Vec2::Distance(rope_point, body);
  }
  _rope_points[static_cast<std::size_t>(n)] = rope_point;
  _rope_points_count = n + 1;
  UpdateRopeJoint(new_length);
  // The swing carries on the flight's motion across the rope.
  if (n == 0) {
    if (_rope_distance == 0.0f) {
      Log::Info("ERROR _rope_distance zero");
    } else {
      Vec2 across{-std::sin(_rope_rotation), std::cos(_rope_rotation)};
      _rope_angular_velocity = Vec2::Dot(_attach_velocity * DeltaTime(), across) / _rope_distance;
    }
    if (std::fabs(_rope_angular_velocity) > 0.000001f) {
      SetSpriteFacing(_rope_angular_velocity > 0.0f ? -1.0f : 1.0f);
    }
  }
  if (_rope_thread_script) _rope_thread_script->SetEnabled(true);
  if (test_point) test_point->transform().set_position(rope_point);
  UpdateRopeEnd();
}

void GameScript::UpdateRopeJoint(float new_distance) {
  _rope_joint = _rope_points[static_cast<std::size_t>(_rope_points_count - 1)];
  if (new_distance != 0.0f) {
    _rope_angular_velocity = _rope_angular_velocity * _rope_distance / new_distance;
  } else {
    Log::Info("ERROR new_distance zero");
  }
  _rope_distance = new_distance;
  UpdateRopeRotationToJoint();
}

void GameScript::UpdateRopeRotationToJoint() {
  Vec2 body = CharacterPosition();
  _rope_rotation = std::atan2(body.y - _rope_joint.y, body.x - _rope_joint.x);
  // The body's up axis points along the rope, away from the anchor.
  _character_physics->transform().set_rotation((_rope_rotation - PI / 2.0f) * 180.0f / PI);
}

// *Unwrapping.*
void GameScript::CheckRopePoints() {
  while (_rope_points_count >= 2) {
    auto last = static_cast<std::size_t>(_rope_points_count - 1);
    Vec2 a = _rope_points[last - 1];
    Vec2 c = _rope_points[last];
    Vec2 body = CharacterPosition();
    if (rope_math::RopeStaysWrapped(a, c, body, _rope_points_side[last - 1])) return;
    --_rope_points_count;
    _rope_threads_script[last - 1]->SetEnabled(false);
    float fixed = Vec2::Distance(a, c);
    _rope_threads_distance -= fixed;
    UpdateRopeJoint(fixed + Vec2::Distance(c, body));
  }
}

void GameScript::UpdateRopeEnd() {
  if (!_rope_end || _rope_points_count < 1) return;
  Vec2 a = _rope_points[0];
  Vec2 b = _rope_points_count >= 2 ? _rope_points[1] : CharacterPosition();
  _rope_end->transform().set_position(a);
  _rope_end->transform().set_rotation(rope_math::RopeEndRotation(a, b));
}

// *Swing velocity.*
std::pair<float, Vec2> GameScript::ConvertRopeVelocity() {
  const float dt = DeltaTime();
  Vec2 v = rope_math::RopeSwingVelocity(_rope_angular_velocity, _rope_distance, _rope_rotation, dt);
  rigid_body->set_velocity(v);
  Vec2 q = _rope_joint - CharacterPosition();
  float torque = v.Length() * ROTATIONAL_SPEED / dt;
  if (!(v.x * q.y - q.x * v.y > 0.0f)) torque = -torque;
  rigid_body->AddTorque(torque);
  return {torque, v};
}

void GameScript::ReleaseRope() {
  if (_player_audio_script) _player_audio_script->ReleaseRopeSound(1.0f);
  SetStateFlying();
}

void GameScript::HideRopeDrawing() {
  for (int i = 0; i < _rope_points_count - 1; ++i) {
    _rope_threads_script[static_cast<std::size_t>(i)]->SetEnabled(false);
  }
  if (_rope_thread_script) _rope_thread_script->SetEnabled(false);
}

void GameScript::ShowEffect(GameObject* effect, const char* animation, Vec2 at) {
  if (!effect) return;
  effect->SetActive(true);
  effect->transform().set_position(at);
  if (auto* animator = effect->GetComponent<Animator>()) animator->Play(animation);
}

void GameScript::Wobble(float angle_degrees, bool hard) {
  if (!_character_rotate3_object) return;
  _character_rotate3_object->transform().set_rotation(angle_degrees);
  if (_character_animation_object) {
    _character_animation_object->transform().local_rotation =
        -_character_rotate3_object->transform().local_rotation;
  }
  if (auto* animator = _character_rotate3_object->GetComponent<Animator>()) {
    animator->SetTrigger(hard ? "WobbleHard" : "Wobble");
  }
}

}  // namespace vantrel
