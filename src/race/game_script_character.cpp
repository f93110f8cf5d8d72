// The character off the rope: ground test, walking, braking, surface alignment, facing, the
// switches between walking and flying, impacts, squash and stretch and the velocity others see.
#include <cmath>
#include <limits>
#include <optional>

#include "character/rope_thread_script.h"
#include "platform/animation/animator.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/physics/circle_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "race/camera_script.h"
#include "race/character_math.h"
#include "race/controls_math.h"
#include "race/fixed_joystick.h"
#include "race/game_script.h"
#include "race/player_audio_script.h"
#include "race/rope_math.h"
#include "shell/game_data.h"

namespace vantrel {

using rope_math::PI;

Vec2 GameScript::CharacterPosition() const {
  return _character_physics->transform().position().xy();
}

void GameScript::SetCharacterPosition(Vec2 position) {
  Transform& t = _character_physics->transform();
  t.set_position(Vec3(position, t.position().z));
}

float GameScript::SpriteFacing() const {
  return _character_sprite->transform().local_scale.x;
}

void GameScript::SetSpriteFacing(float scale) {
  _character_sprite->transform().local_scale.x = scale;
}

// One fixed step of the character's own motion, before the coins and the camera look at it.
void GameScript::HandleCharacterPhysics() {
  bool hanging = _state == State::Rope;
  if (hanging) HandleRopeState();
  _was_prev_state_rope = hanging;
  if (_state == State::Walking) WalkOnGround();
  ExtendThrownRope();
  AimRope();
  HandleRopeButton();
  if (_state == State::Rope) {
    UpdateRopeRotationToJoint();
    if (_state == State::Rope) CheckRopePoints();
  }
  if (_throwing_rope || _state == State::Rope) FollowRope();
  CheckCharacterHit();
  CheckLanding();
}

// Ground test along the body's own down axis and straight down; off a ledge (or onto ground that
// faces down) the character flies, else the keys walk it and the body leans to the ground.
void GameScript::WalkOnGround() {
  const float dt = DeltaTime();
  PhysicsWorld& world = World();
  float a = _character_physics->transform().rotation() * PI / 180.0f;
  Vec2 centre = CharacterPosition();
  constexpr float unlimited = std::numeric_limits<float>::infinity();
  auto cast = [&](Vec2 direction) -> std::optional<RaycastHit> {
    std::array<RaycastHit, 1> hit{};
    if (world.Raycast(centre, direction, unlimited, _wall_mask, hit) > 0) return hit[0];
    return std::nullopt;
  };
  std::optional<RaycastHit> ground =
      character_math::ChooseGroundHit(cast({std::sin(a), -std::cos(a)}), cast({0.0f, -1.0f}));
  _has_walking_hit = ground.has_value();
  if (ground) _walking_hit = *ground;
  if (character_math::FallsOff(ground, _character_radius)) {
    _throw_rope_rotation = SpriteFacing() > 0.0f ? PI / 4.0f : 3.0f * PI / 4.0f;
    SetStateFlying();
    return;
  }
  Vec2 v = rigid_body->velocity();
  Vec2 wish;
  bool aiming = _joystick && _joystick->Aiming();
  if (LeftPressed() && !aiming) {
    wish += Vec2{-1.0f, 0.0f};
    _character_animator_walking = true;
  }
  if (RightPressed() && !aiming) {
    wish += Vec2{1.0f, 0.0f};
    _character_animator_walking = true;
  }
  Vec2 normal = ground->normal;
  rigid_body->AddForce(character_math::WalkingForce(wish, normal, v, WALK_LEFT_RIGHT_SPEED));
  rigid_body->AddForce(character_math::BrakingForce(normal, v));
  rigid_body->set_rotation(
      character_math::AlignToSurface(_character_physics->transform().rotation(), normal, dt));
  if (RightPressed()) {
    SetSpriteFacing(1.0f);
  } else if (LeftPressed()) {
    SetSpriteFacing(-1.0f);
  }
}

// A thrown rope grows; past its length it is gone.
void GameScript::ExtendThrownRope() {
  if (!_throwing_rope) return;
  _rope_distance += _rope_throw_speed * DeltaTime();
  if (_rope_distance > MAX_ROPE_DISTANCE) {
    _rope_distance = 0.0f;
    _throwing_rope = false;
    if (_rope_thread_script) _rope_thread_script->SetEnabled(false);
  }
}

// Walking, the keys and the stick aim; hanging, the rope's own angle does.
void GameScript::AimRope() {
  if (_state == State::Walking) {
    Vec2 joystick = _joystick ? _joystick->Direction() : Vec2{};
    _throw_rope_rotation = controls_math::WalkingAim(joystick, SpriteFacing() > 0.0f, LeftPressed(),
                                                     RightPressed(), UpPressed(), DownPressed());
  }
  CalculateRopeThrowRotation();
}

// One press, one action (a throw, or letting go); the button must be let go before the next.
void GameScript::HandleRopeButton() {
  bool pressed = RopePressed();
  if (pressed && !_space_pressed && !_throwing_rope) {
    _space_pressed = true;
    if (_state == State::Walking || _state == State::Flying) {
      _throwing_rope = true;
      _rope_rotation = _throw_rope_rotation + PI;
      if (_player_audio_script) _player_audio_script->ThrowRopeSound(1.0f);
      _rope_distance = 0.0f;
      if (_rope_thread_script) _rope_thread_script->SetEnabled(true);
    } else {
      ReleaseRope();
    }
  }
  if (!pressed && _clock._frame_count != 1) _space_pressed = false;
}

// A flying rope sticks where it meets a wall; the joint then follows the body along the rope.
void GameScript::FollowRope() {
  CheckRopeWallCollision();
  CalculateRopeThrowRotation();
  if (_state == State::Rope) {
    UpdateRopeRotationToJoint();
    UpdateRopeEnd();
  }
  if (_tutorial_kinematic) return;
  Vec2 body = CharacterPosition();
  _rope_joint = body - Vec2{std::cos(_rope_rotation), std::sin(_rope_rotation)} * _rope_distance;
  if (_rope_thread_script) {
    _rope_thread_script->SavePosition(_rope_joint, body, _rope_threads_distance);
  }
}

// A slow flight touching a wall lands: on ground below the body, or anywhere when nearly still.
void GameScript::CheckLanding() {
  if (_state != State::Flying || !_circle_collider->IsTouchingLayers(_wall_mask)) return;
  float speed = rigid_body->velocity().Length();
  if (speed >= FLYING_STOP_SPEED) return;
  _circle_collider->GetContacts(_contacts);
  Vec2 centre = CharacterPosition();
  for (const ContactPoint& contact : _contacts) {
    if (character_math::ContactBelow(centre, contact.point) || speed < 0.5f) {
      SetStateWalking();
      break;
    }
  }
}

void GameScript::SetStateWalking() {
  _character_physics->SetActive(true);
  _state = State::Walking;
  rigid_body->set_freeze_rotation(true);
}

void GameScript::SetStateFlying() {
  _character_physics->SetActive(true);
  if (_state == State::Rope) {
    // Off the rope: the body takes the swing's velocity and spin where the rope left it.
    Transform& t = _character_physics->transform();
    rigid_body->set_position(t.position().xy());
    rigid_body->set_rotation(t.rotation());
    rigid_body->set_body_type(RigidBody::BodyType::Dynamic);
    ConvertRopeVelocity();
    HideRopeDrawing();
    _rope_points_count = 0;
    _rope_threads_distance = 0.0f;
  }
  _state = State::Flying;
  rigid_body->set_freeze_rotation(false);
  if (_rope_end) _rope_end->SetActive(false);
  _circle_collider->material().set_bounciness(FLYING_BOUNCINESS);
}

// *Impacts*, from the body's own position history.
void GameScript::CheckCharacterHit() {
  const float dt = DeltaTime();
  Vec2 p = CharacterPosition();
  if (_state == State::Flying && _prev_state == State::Flying &&
      _prev_prev_state == State::Flying && !_game_ended) {
    Vec2 v_now = (p - _position_1) / dt;
    Vec2 v_prev = (_position_1 - _position_2) / dt;
    float delta = (v_now - v_prev).Length();
    float k = character_math::ImpactStrength(delta);
    if (k > 0.0f && !TutorialQuietImpact()) {
      if (_camera_script) _camera_script->Shake(k);
      if (GameData::game_data) GameData::game_data->Vibrate(50);
      ShowEffect(_effect_collision, "smoke11_0",
                 _position_1 + (_position_1 - p).Normalized() * _character_radius);
      Wobble(std::atan2(v_prev.y, v_prev.x) * 180.0f / PI, delta > MAX_CHARACTER_HIT_MAGNITUDE);
    }
    if (_player_audio_script) _player_audio_script->CharacterHitSound(k);
  }
  _prev_prev_state = _prev_state;
  _prev_state = _state;
  _position_2 = _position_1;
  _position_1 = p;
}

// *Squash and stretch.*
void GameScript::HandleCharacterVelocityScale() {
  if (!_character_rotate1_object) return;
  Vec2 v = GetVelocity();
  Transform& rotate1 = _character_rotate1_object->transform();
  rotate1.set_rotation(std::atan2(v.y, v.x) * 180.0f / PI);
  if (_character_rotate2_object) {
    _character_rotate2_object->transform().local_rotation = -rotate1.local_rotation;
  }
  rotate1.local_scale = character_math::SquashScale(v.Length());
}

Vec2 GameScript::GetVelocity() const {
  switch (_state) {
    case State::Flying:
      return rigid_body->velocity();
    case State::Rope:
      return rope_math::RopeSwingVelocity(_rope_angular_velocity, _rope_distance, _rope_rotation,
                                          DeltaTime());
    case State::Walking:
      break;
  }
  return {};
}

float GameScript::GetVelocityPower() const {
  if (_state == State::Rope)
    return std::fabs(_rope_angular_velocity * _rope_distance) / DeltaTime();
  return GetVelocity().Length();
}

}  // namespace vantrel
