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
#include "race/character_core.h"
#include "race/character_math.h"
#include "race/controls_math.h"
#include "race/fixed_joystick.h"
#include "race/game_script.h"
#include "race/player_audio_script.h"
#include "race/rope_core.h"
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
  bool hanging = state() == State::Rope;
  if (hanging) HandleRopeState();
  _core._rope._was_prev_state_rope = hanging;
  if (state() == State::Walking) WalkOnGround();
  ExtendThrownRope();
  AimRope();
  HandleRopeButton();
  if (state() == State::Rope) {
    UpdateRopeRotationToJoint();
    if (state() == State::Rope) CheckRopePoints();
  }
  if (_core._rope._throwing_rope || state() == State::Rope) FollowRope();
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
  if (character_math::FallsOff(ground, character_radius())) {
    _core._rope._throw_rope_rotation = SpriteFacing() > 0.0f ? PI / 4.0f : 3.0f * PI / 4.0f;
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
  bool gone = rope_core::ExtendThrownRope(_core._rope, _core._rope_stats, DeltaTime());
  if (gone && _rope_thread_script) _rope_thread_script->SetEnabled(false);
}

// Walking, the keys and the stick aim; hanging, the rope's own angle does.
void GameScript::AimRope() {
  if (state() == State::Walking) {
    Vec2 joystick = _joystick ? _joystick->Direction() : Vec2{};
    _core._rope._throw_rope_rotation = controls_math::WalkingAim(
        joystick, SpriteFacing() > 0.0f, LeftPressed(), RightPressed(), UpPressed(), DownPressed());
  }
  CalculateRopeThrowRotation();
}

// One press, one action (a throw, or letting go).
void GameScript::HandleRopeButton() {
  switch (rope_core::PressRopeButton(_core._rope, state(), RopePressed(), clock()._frame_count)) {
    case rope_core::RopeButton::Throw:
      if (_player_audio_script) _player_audio_script->ThrowRopeSound(1.0f);
      if (_rope_thread_script) _rope_thread_script->SetEnabled(true);
      break;
    case rope_core::RopeButton::Release:
      ReleaseRope();
      break;
    case rope_core::RopeButton::None:
      break;
  }
}

// A flying rope sticks where it meets a wall; the joint then follows the body along the rope.
void GameScript::FollowRope() {
  CheckRopeWallCollision();
  CalculateRopeThrowRotation();
  if (state() == State::Rope) {
    UpdateRopeRotationToJoint();
    UpdateRopeEnd();
  }
  if (_tutorial_kinematic) return;
  Vec2 body = CharacterPosition();
  _core._rope._rope_joint =
      body - Vec2{std::cos(_core._rope._rope_rotation), std::sin(_core._rope._rope_rotation)} *
                 _core._rope._rope_distance;
  if (_rope_thread_script) {
    _rope_thread_script->SavePosition(_core._rope._rope_joint, body,
                                      _core._rope._rope_threads_distance);
  }
}

// A slow flight touching a wall lands: on ground below the body, or anywhere when nearly still.
void GameScript::CheckLanding() {
  if (state() != State::Flying || !_circle_collider->IsTouchingLayers(_wall_mask)) return;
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
  _core._character._state = State::Walking;
  rigid_body->set_freeze_rotation(true);
}

void GameScript::SetStateFlying() {
  _character_physics->SetActive(true);
  if (state() == State::Rope) {
    // Off the rope: the body takes the swing's velocity and spin where the rope left it.
    Transform& t = _character_physics->transform();
    rigid_body->set_position(t.position().xy());
    rigid_body->set_rotation(t.rotation());
    rigid_body->set_body_type(RigidBody::BodyType::Dynamic);
    ConvertRopeVelocity();
    HideRopeDrawing();
    _core._rope._rope_points_count = 0;
    _core._rope._rope_threads_distance = 0.0f;
  }
  _core._character._state = State::Flying;
  rigid_body->set_freeze_rotation(false);
  if (_rope_end) _rope_end->SetActive(false);
  _circle_collider->material().set_bounciness(FLYING_BOUNCINESS);
}

// *Impacts*, from the body's own position history.
void GameScript::CheckCharacterHit() {
  std::optional<character_core::Impact> impact =
      character_core::StepImpacts(_core._character, CharacterPosition(), DeltaTime(), _game_ended);
  if (!impact) return;
  if (impact->strength > 0.0f && !TutorialQuietImpact()) {
    if (_camera_script) _camera_script->Shake(impact->strength);
    if (GameData::game_data) GameData::game_data->Vibrate(50);
    ShowEffect(_effect_collision, "smoke11_0", impact->at);
    Wobble(std::atan2(impact->before.y, impact->before.x) * 180.0f / PI,
           impact->delta > MAX_CHARACTER_HIT_MAGNITUDE);
  }
  if (_player_audio_script) _player_audio_script->CharacterHitSound(impact->strength);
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
  switch (_core._character._state) {
    case State::Flying:
      return rigid_body->velocity();
    case State::Rope:
      return rope_math::RopeSwingVelocity(_core._rope._rope_angular_velocity,
                                          _core._rope._rope_distance, _core._rope._rope_rotation,
                                          DeltaTime());
    case State::Walking:
      break;
  }
  return {};
}

float GameScript::GetVelocityPower() const {
  if (state() == State::Rope)
    return std::fabs(_core._rope._rope_angular_velocity * _core._rope._rope_distance) / DeltaTime();
  return GetVelocity().Length();
}

}  // namespace vantrel
