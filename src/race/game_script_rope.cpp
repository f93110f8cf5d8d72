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
#include "race/physics_walls.h"
#include "race/player_audio_script.h"
#include "race/race_choice.h"
#include "race/rope_core.h"
#include "race/rope_math.h"
#include "replays/replay_recorder.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

using rope_math::PI;

// Connects the rope calculations in rope_core to the scene: its results become body positions,
// sounds, effects and drawn rope pieces. SetRopeProperties fills the stats the swing reads. A
// throw that meets a wall goes through SetRope, which switches the character to the Rope state and
// adds the first anchor; HandleRopeState then moves the body, while AddRopePoint and
// CheckRopePoints keep the drawn segments in step with the anchor points. ConvertRopeVelocity
// hands the swing's motion back to the rigid body. The rope record and state in _core are shared
// by all these steps.
PhysicsWorld& GameScript::World() const {
  // Looked up on first use and then kept, so the pointer relies on the world staying the same for
  // this script's life.
  if (!_world) _world = &PhysicsWorld::Of(app());
  return *_world;
}

PhysicsWalls GameScript::Walls() const {
  return PhysicsWalls(World(), _wall_mask);
}

// The rope's pictures: its texture on the thread and the segments, its hook at the rope's end;
// the skin's picture and trail. A rope without pictures of its own is drawn as rope 0.
void GameScript::SetRopePictures(int rope) {
  Resources& resources = app().resources();
  auto named = [&](int r, const char* what) {
    // For rope 3 this gives "Rope3/rope3" and, for the hook, "Rope3/rope_end3".
    return "Rope" + std::to_string(r) + "/" + what + std::to_string(r);
  };
  int drawn = rope;
  // Only the rope texture is tested, so a rope that has one must bring its hook picture too. The
  // fallback changes the drawing alone; the stats stay those of the chosen rope.
  if (!resources.Find(named(rope, "rope"), {".png", ".svg"})) {
    Log::Info("Rope {} has no pictures: drawn as rope 0", rope);
    drawn = 0;
  }
  std::shared_ptr<Texture> texture = resources.LoadTexture(named(drawn, "rope"));
  if (_rope_thread_script) {
    _rope_thread_script->SetLayer(PLAYER_LAYER + draw_orders::PLAYER_ROPE_THREAD);
    _rope_thread_script->SetTexture(texture);
  }
  // Each further segment is drawn one order lower than the one before. All start disabled, and
  // AddRopePoint enables one per wrap.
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
    // Taken after both fallbacks, so the replay shows the rope really raced, not the one in the
    // preferences.
    buffer._rope_number = rope;
  }
  // The character's and the rope's pictures and drawing orders.
  SetRopePictures(rope);
  // The fallback to rope 0 can happen with a stored level of 0, so the level is raised to at least
  // 1.
  int level = std::max(1, RopesData::RopeLevel(prefs, rope));
  // Level 1 ignores upgrades: a rope upgraded to 4 still races there with its level 1 stats.
  if (level_number == 1) level = 1;
  _core._rope_stats._rope_left_right_speed = RopesData::SwingValue(rope, level);
  _core._rope_stats._rope_up_down_speed = RopesData::PushPullValue(rope, level);
  _core._rope_stats.MAX_ROPE_DISTANCE = RopesData::LengthValue(rope, level);
  _core._rope_stats._rope_wall_kick = RopesData::WallKickValue(rope, level);
  _core._rope_stats._rope_throw_speed = RopesData::ThrowSpeedValue(rope, level);
  Log::Info("Swing = {}", _core._rope_stats._rope_left_right_speed);
  Log::Info("PushPull = {}", _core._rope_stats._rope_up_down_speed);
  Log::Info("Length = {}", _core._rope_stats.MAX_ROPE_DISTANCE);
  Log::Info("Wall Kick = {}", _core._rope_stats._rope_wall_kick);
  Log::Info("Throw Speed = {}", _core._rope_stats._rope_throw_speed);
}

// *Swing step.*
void GameScript::HandleRopeState() {
  // The tutorial is placing the body itself in this phase, and a swing step would pull it away.
  if (_tutorial_kinematic) return;
  rope_core::SwingKeys keys{LeftPressed(), RightPressed(), UpPressed(), DownPressed()};
  rope_core::SwingOutcome swing =
      rope_core::SwingAgainstWalls(_core._rope, _core._rope_stats, keys, World().gravity(),
                                   DeltaTime(), character_radius(), clock()._frame_count, Walls());
  if (swing.rebounded) {
    if (_player_audio_script) _player_audio_script->CharacterRopeHitSound(swing.hit_volume);
    // Rebounds up to the minimum speed only sound; above it the character wobbles, and above the
    // maximum it wobbles hard.
    if (swing.hit_speed > MIN_CHARACTER_ROPE_HIT_MAGNITUDE) {
      Wobble(_core._rope._rope_rotation * 180.0f / PI,
             swing.hit_speed > MAX_CHARACTER_ROPE_HIT_MAGNITUDE);
    }
  }
  SetCharacterPosition(swing.body);
  // The effect sits on the body's rim towards the place the swing wanted to reach: body (2, 3),
  // candidate (2, 5) and radius 0.5 put it at (2, 3.5).
  if (swing.hit_volume > 0.0f) {
    ShowEffect(_effect_wall_collision, "Energy6_0",
               swing.body + (swing.candidate - swing.body).Normalized() * character_radius());
  }
  // Diagnostics only.
  if (swing.still_in_wall) {
    Log::Info("ERROR, should not be touching wall r={} theta={}", _core._rope._rope_distance,
              _core._rope._rope_rotation);
  }
}

void GameScript::CalculateRopeThrowRotation() {
  // Off the rope the last throw angle is kept, ready for the next throw.
  if (state() != State::Rope) return;
  _core._rope._throw_rope_rotation =
      rope_math::RopeThrowRotation(_core._rope._rope_rotation, _controls_pro_roper);
}

// *Throw hits a wall.*
void GameScript::CheckRopeWallCollision() {
  if (auto hit =
          rope_core::RopeWallHit(_core._rope, CharacterPosition(), character_radius(), Walls())) {
    SetRope(*hit);
  }
}

// Serves two cases: a throw that lands, which also changes the state and the body type, and a
// further point while already hanging. With neither a throw nor the Rope state it does nothing.
void GameScript::SetRope(Vec2 rope_point) {
  // Remembered because the flag is cleared below, yet the last step still depends on it.
  bool was_throwing = _core._rope._throwing_rope;
  if (was_throwing) {
    if (_rope_end) {
      _rope_end->SetActive(true);
      _rope_end->transform().set_position(rope_point);
    }
    if (state() != State::Rope && _player_audio_script) _player_audio_script->RopeHitSound(1.0f);
    // The flight velocity is read while the body still moves under physics, and is stored before
    // AddRopePoint passes the rope record on.
    _core._rope._attach_velocity = rigid_body->velocity();
    _core._character._state = State::Rope;
    rigid_body->set_body_type(RigidBody::BodyType::Kinematic);
    _core._rope._throwing_rope = false;
  }
  // The state was set just above for a landing throw, so its first point passes this test too.
  if (state() == State::Rope) AddRopePoint(rope_point);
  // While the rope places the body it takes no part in the physics.
  if (was_throwing) _character_physics->SetActive(false);
}

void GameScript::AddRopePoint(Vec2 rope_point) {
  // Must be read before the call below, which may raise the count.
  const bool first = _core._rope._rope_points_count == 0;
  rope_core::AddedPoint added =
      rope_core::AddRopePoint(_core._rope, rope_point, CharacterPosition(), DeltaTime(), Walls());
  if (!added.added) return;
  if (added.wrapped) {
    // The count already includes the new point: the first wrap makes 2 points and uses segment 0.
    // The segment list therefore needs one entry fewer than the most points a rope can have.
    RopeThreadScript& segment =
        *_rope_threads_script[static_cast<std::size_t>(_core._rope._rope_points_count - 2)];
    segment.SetEnabled(true);
    // This segment covers the stretch between the earlier point and the new one, which no longer
    // swings; the main thread draws the rest.
    segment.SavePosition(added.from, rope_point, added.threads_distance_before);
  }
  TurnBodyAlongRope();
  // The character faces the way the swing carries it.
  if (first && std::fabs(_core._rope._rope_angular_velocity) > 0.000001f) {
    SetSpriteFacing(_core._rope._rope_angular_velocity > 0.0f ? -1.0f : 1.0f);
  }
  if (_rope_thread_script) _rope_thread_script->SetEnabled(true);
  if (test_point) test_point->transform().set_position(rope_point);
  UpdateRopeEnd();
}

void GameScript::UpdateRopeJoint(float new_distance) {
  rope_core::UpdateRopeJoint(_core._rope, new_distance, CharacterPosition());
  TurnBodyAlongRope();
}

// Recomputes the angle from where the body now is and leaves the rope's length alone.
void GameScript::UpdateRopeRotationToJoint() {
  _core._rope._rope_rotation =
      rope_core::RotationToJoint(_core._rope._rope_joint, CharacterPosition());
  TurnBodyAlongRope();
}

void GameScript::TurnBodyAlongRope() {
  // The body's up axis points along the rope, away from the anchor.
  _character_physics->transform().set_rotation((_core._rope._rope_rotation - PI / 2.0f) * 180.0f /
                                               PI);
}

// *Unwrapping.*
void GameScript::CheckRopePoints() {
  // Read before unwrapping, since the loop below needs the old count to find the segments to hide.
  const int before = _core._rope._rope_points_count;
  int unwrapped = rope_core::UnwrapRope(_core._rope, CharacterPosition());
  if (unwrapped == 0) return;
  // Hides the newest segments first. With 4 points before and 2 unwrapped, i runs over 2 and 1,
  // leaving segment 0 for the remaining 2 points.
  for (int i = before - 2; i >= before - 1 - unwrapped; --i) {
    _rope_threads_script[static_cast<std::size_t>(i)]->SetEnabled(false);
  }
  TurnBodyAlongRope();
}

void GameScript::UpdateRopeEnd() {
  if (!_rope_end || _core._rope._rope_points_count < 1) return;
  Vec2 a = _core._rope._rope_points[0];
  // The hook stays at the first point and is turned along the first stretch of rope, which ends at
  // the second point once the rope has wrapped, otherwise at the body.
  Vec2 b = _core._rope._rope_points_count >= 2 ? _core._rope._rope_points[1] : CharacterPosition();
  _rope_end->transform().set_position(a);
  _rope_end->transform().set_rotation(rope_math::RopeEndRotation(a, b));
}

// *Swing velocity.*
std::pair<float, Vec2> GameScript::ConvertRopeVelocity() {
  rope_core::ReleaseMotion motion =
      rope_core::ReleaseVelocity(_core._rope, CharacterPosition(), DeltaTime());
  // The velocity replaces what the body had, while the torque is added. Callers get the pair with
  // the torque first.
  rigid_body->set_velocity(motion.velocity);
  rigid_body->AddTorque(motion.torque);
  return {motion.torque, motion.velocity};
}

void GameScript::ReleaseRope() {
  if (_player_audio_script) _player_audio_script->ReleaseRopeSound(1.0f);
  SetStateFlying();
}

void GameScript::HideRopeDrawing() {
  // N points have N - 1 segments, so this must run before the point count is reset; with a count
  // of 0 the loop would leave the segments visible.
  for (int i = 0; i < _core._rope._rope_points_count - 1; ++i) {
    _rope_threads_script[static_cast<std::size_t>(i)]->SetEnabled(false);
  }
  if (_rope_thread_script) _rope_thread_script->SetEnabled(false);
}

void GameScript::ShowEffect(GameObject* effect, const char* animation, Vec2 at) {
  if (!effect) return;
  // Activated before its animation is played; an effect without an Animator is just shown in
  // place.
  effect->SetActive(true);
  effect->transform().set_position(at);
  if (auto* animator = effect->GetComponent<Animator>()) animator->Play(animation);
}

void GameScript::Wobble(float angle_degrees, bool hard) {
  if (!_character_rotate3_object) return;
  _character_rotate3_object->transform().set_rotation(angle_degrees);
  if (_character_animation_object) {
    // Turns the picture back by the opposite local rotation, so the wobble's axis follows the rope
    // while the picture keeps its own heading. It has to come after the outer rotation is set,
    // because it reads it.
    _character_animation_object->transform().local_rotation =
        -_character_rotate3_object->transform().local_rotation;
  }
  if (auto* animator = _character_rotate3_object->GetComponent<Animator>()) {
    animator->SetTrigger(hard ? "WobbleHard" : "Wobble");
  }
}

}  // namespace vantrel
