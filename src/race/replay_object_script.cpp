// Ghost playback: a recorded run replayed on the race's clock, its drawing state, sounds, finish
// and podium flight.
#include "race/replay_object_script.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "character/character_look.h"
#include "character/dynamic_hand.h"
#include "character/rope_thread_script.h"
#include "economy/skin_data.h"
#include "menus/outlined_text_script.h"
#include "platform/animation/animator.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/preference_store.h"
#include "platform/reflection/component_registry.h"
#include "platform/render/renderer_component.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_label.h"
#include "platform/render/trail_renderer.h"
#include "platform/resources/resources.h"
#include "platform/scene_manager.h"
#include "platform/time.h"
#include "race/draw_orders.h"
#include "race/game_script.h"
#include "race/ghost_rope_end.h"
#include "race/player_audio_script.h"
#include "race/race_choice.h"
#include "race/race_rope_surroundings.h"
#include "race/race_route_script.h"
#include "race/replay_object_math.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

namespace {

namespace math = replay_object_math;
// A run counts as over this little before its recorded end, so rounding never holds it back.
constexpr float END_MARGIN = 0.000001f;

// Visits the object's own renderers first and then those of its children, at every depth. The
// child list is walked by index, so fn must not add or remove children.
void ForEachRenderer(GameObject& object, const std::function<void(RendererComponent&)>& fn) {
  for (const auto& component : object.components()) {
    if (auto* r = dynamic_cast<RendererComponent*>(component.get())) fn(*r);
  }
  for (std::size_t i = 0; i < object.child_count(); ++i)
    ForEachRenderer(object.child(i), fn);
}

// Either file type will do, so a skin or rope counts as known with a .png or an .svg.
bool HasPicture(App& app, const std::string& name) {
  return app.resources().Find(name, {".png", ".svg"}).has_value();
}

}  // namespace

// The child names given here are the ones Awake looks up, so the two must change together. The
// script is added after those children, so they exist by the time it can run.
ReplayObjectScript& ReplayObjectScript::BuildSlot(GameObject& slot) {
  // Drawn as the player is (Init gives the pieces their drawing orders and the run's skin).
  // The trail first, so it is drawn under the ghost.
  character_look::BuildTrail(slot.CreateChild("Trail"), 0);
  character_look::BuildDrawnCharacter(slot.CreateChild("character_sprite"), 0);
  GameObject& name = slot.CreateChild("Name");
  auto& label = name.AddComponent<TextLabel>();
  label.size = 0.45f;
  label.anchor = {0.5f, -1.4f};
  name.AddComponent<OutlinedTextScript>();
  GameObject& audio = slot.CreateChild("PlayerAudio");
  audio.AddComponent<PlayerAudioScript>();
  character_look::BuildArm(slot, "Hand1", &RaceRopeSurroundings::Instance());
  character_look::BuildArm(slot, "Hand2", &RaceRopeSurroundings::Instance());
  auto& ghost = slot.AddComponent<ReplayObjectScript>();
  GameObject& hook = slot.CreateChild("RopeEnd");
  hook.AddComponent<SpriteRenderer>();
  // The hook needs a pointer to the ghost, which is why it is made last.
  hook.AddComponent<GhostRopeEnd>()._ghost = &ghost;
  return ghost;
}

GameScript* ReplayObjectScript::Race() const {
  return GameScript::_game_script;
}

const std::string& ReplayObjectScript::player_name() const {
  static const std::string none;
  return _replay_data ? _replay_data->_player_name : none;
}

// *When the ghost object is created.*
void ReplayObjectScript::Awake() {
  GameObject& self = game_object();
  // A missing child leaves a null pointer here, and the drawing methods test for it.
  _character_sprite = self.FindChild("character_sprite");
  _character_animation =
      _character_sprite ? _character_sprite->Find("rotate1/rotate2/rotate3/character_animation")
                        : nullptr;
  _name_object = self.FindChild("Name");
  _name_label = _name_object ? _name_object->GetComponent<TextLabel>() : nullptr;
  _name_outline = _name_object ? _name_object->GetComponent<OutlinedTextScript>() : nullptr;
  _trail_object = self.FindChild("Trail");
  _trail = _trail_object ? _trail_object->GetComponent<TrailRenderer>() : nullptr;
  // Stays off until Update has brought the trail to the character, so the way from its old place
  // is not drawn.
  if (_trail) _trail->emitting = false;
  if (GameObject* audio = self.FindChild("PlayerAudio")) {
    _player_audio = audio->GetComponent<PlayerAudioScript>();
  }
  GameObject* hand1 = self.FindChild("Hand1");
  GameObject* hand2 = self.FindChild("Hand2");
  _hand1 = hand1 ? hand1->GetComponent<DynamicHand>() : nullptr;
  _hand2 = hand2 ? hand2->GetComponent<DynamicHand>() : nullptr;
  // The segments are made once and only shown or hidden from then on.
  if (_segment_objects.empty()) {
    character_look::BuildRopeSegments(self, ROPE_SEGMENTS, _segment_objects, _rope_threads_script,
                                      &RaceRopeSurroundings::Instance());
  }
  const PreferenceStore& prefs = app().prefs();
  // Both settings are read once here, so a later change of the preferences does not reach this
  // ghost.
  _transparency = prefs.GetInt(PrefKeys::TRANSPARENCY, PrefDefaults::TRANSPARENCY) == 1;
  _hide_player_names =
      prefs.GetInt(PrefKeys::SHOW_PLAYER_NAMES, PrefDefaults::SHOW_PLAYER_NAMES) == 0;
}

void ReplayObjectScript::OnDestroy() {
  // Counterpart of BuildRopeSegments in Awake, which filled both lists.
  character_look::DestroyRopeSegments(app().scenes(), _segment_objects, _rope_threads_script);
}

// *LoadFile.*
Routine ReplayObjectScript::LoadFile(std::string file_path, bool looped_replay) {
  // A slot may be reused: nothing of the previous run survives.
  _initialized = _clock_running = _fixed_podium_started = _podium_started = false;
  _podium_frame = 0;
  _podium_place = 0;
  _looped_replay = looped_replay;
  // Dropped before the first wait, because frames go on during the load. Without data Racing() is
  // false, so Update and FixedUpdate leave the slot alone.
  _replay_data.reset();
  co_await ReplayData::Load(
      file_path, [this](std::unique_ptr<ReplayData> data) { _replay_data = std::move(data); });
  // A failed load ends here with _initialized still false, so the slot stays idle.
  if (!_replay_data) {
    Log::Error("LoadFile failed {}", file_path);
    co_return;
  }
  if (_looped_replay) {
    _replay_data->_player_name = "Mentor";
    _replay_data->_hand_number = 2;
  }
  co_await NextFrame();
  // The boss's name goes into the run itself, so FinishedRace and the podium label get it too.
  if (BossRace()) {
    _replay_data->_player_name =
        GameData::BossName(app().prefs().GetInt(PrefKeys::LEAGUE, PrefDefaults::LEAGUE));
  }
  if (_name_label) _name_label->text = _hide_player_names ? "" : _replay_data->_player_name;
  // Has to follow the change of the label's text for the outline to match it.
  if (_name_outline) _name_outline->UpdateName();
  // Tells PlaySounds that there is no earlier frame to compare with, so a rope already out makes
  // no throw or hit sound.
  _first_update = true;
  co_await Init();
  co_await NextFrame();
}

// *Init.*
Routine ReplayObjectScript::Init() {
  // SetRopeSegmentsShown only switches the difference from this count, so 0 must go together with
  // the loop below that disables every segment.
  _prev_rope_points_count = 0;
  // Point 0 is the start, so the first point to reach is 1.
  _current_race_index = 1;
  _skin = _replay_data->_skin_number;
  _rope = _replay_data->_rope_number;
  _hand = _replay_data->_hand_number;
  if (BossRace()) {
    int league = app().prefs().GetInt(PrefKeys::LEAGUE, PrefDefaults::LEAGUE);
    _skin = GameData::BossSkin(league);
    _rope = GameData::BossRope(league);
    _hand = GameData::BossHand(league);
  }
  // The skin's pictures, a frame later as a background load would be. A skin's animation
  // set is its pictures swapped into the base skin's animations, as on the player.
  co_await NextFrame();
  if (!HasPicture(app(), SkinData::CharacterPicture(_skin))) {
    Log::Warn("Unknown Skin, using {}", FALLBACK_SKIN);
    _skin = FALLBACK_SKIN;
  }
  // With the skin's trail colour.
  if (_character_animation) {
    character_look::ApplySkin(*_character_animation, _trail_object, _skin, app().resources());
  }
  // Rope 3 becomes "Rope3/rope3", the folder and the picture sharing the number.
  _rope_texture = "Rope" + std::to_string(_rope) + "/rope" + std::to_string(_rope);
  if (!HasPicture(app(), _rope_texture)) {
    Log::Warn("Unkown Rope, using 0");
    _rope_texture = "Rope0/rope0";
  }
  // Each ghost draws in a block of its own.
  GameScript* race = Race();
  // The block is taken and the counter moved on without a wait in between, so two ghosts loading
  // at the same time cannot get the same one.
  _layer = race ? race->_replays_layer : draw_orders::FIRST_GHOST_BLOCK;
  if (race) race->_replays_layer += draw_orders::GHOST_BLOCK_SIZE;
  if (auto* r = _character_animation ? _character_animation->GetComponent<RendererComponent>()
                                     : nullptr) {
    r->sorting_order = _layer + draw_orders::GHOST_BODY;
  }
  if (_trail) _trail->sorting_order = _layer + draw_orders::GHOST_TRAIL;
  if (_name_label) _name_label->sorting_order = _layer + draw_orders::GHOST_NAME;
  for (int i = 0; i < ROPE_SEGMENTS; ++i) {
    RopeThreadScript* thread = _rope_threads_script[static_cast<std::size_t>(i)];
    // Segment 0 is drawn on top and each further one an order lower, so a block needs room for
    // ROPE_SEGMENTS orders below the top one.
    thread->SetLayer(_layer + draw_orders::GHOST_TOP_ROPE_SEGMENT - i);
    thread->SetTexture(app().resources().LoadTexture(_rope_texture));
    thread->SetEnabled(false);
  }
  _race_time = 0.0f;
  // Nothing waits after this line, so Update cannot run before the rest of the set-up is done.
  _initialized = true;
  _fixed_podium_started = _podium_started = false;
  DrawFrame(_replay_data->GetFrame(_mid_frame, 0.0f));
  // Both remembered positions start on the first frame, so the earlier velocity in PlaySounds is
  // zero and no hit is heard as the ghost sets off.
  _position_1 = _position_2 = _replay_data->GetFrame(_mid_frame, 0.0f).position();
  _race_time_1 = _race_time_2 = 0.0f;
  // The hands, when the player shows them.
  bool show_hands = app().prefs().GetInt(PrefKeys::SHOW_HANDS, GameData::SHOW_HANDS_DEFAULT) == 1;
  character_look::ArmsLook look;
  look.sprite = _character_sprite;
  look.animation = _character_animation;
  look.behind_order = draw_orders::GHOST_ARM_BEHIND;
  look.in_front_order = draw_orders::GHOST_ARM_IN_FRONT;
  look.hand = _hand;
  look.material = DynamicHand::HandMaterialType::Replay;
  character_look::SetUpArms({_hand1, _hand2}, show_hands, look);
  // Comes after the arms are set up, so they get the same alpha. DrawFrame changes it later only
  // with _transparency on.
  SetAnimationAlpha(MIN_ALPHA);
}

// Distance moves _current_race_index along the route and leaves it there for the next call, so a
// search starts from the last known point. Without a race, route or sprite the answer is 0.
float ReplayObjectScript::GetDistance() {
  GameScript* race = Race();
  if (!race || !race->_route_script || !_character_sprite) return 0.0f;
  return race->_route_script->Distance(_character_sprite->transform().position().xy(),
                                       _current_race_index);
}

// *Ghost alpha.*
void ReplayObjectScript::SetAnimationAlpha(float alpha) {
  // Remembered because DrawFrame falls back on it and the podium flight fades from it.
  _animation_alpha = alpha;
  if (_character_sprite) {
    ForEachRenderer(*_character_sprite, [alpha](RendererComponent& r) { r.color.a = alpha; });
  }
  // Squared, so the trail is fainter than the body: 0.5 gives 0.25.
  if (_trail) _trail->color.a = alpha * alpha;
  for (DynamicHand* hand : {_hand1, _hand2}) {
    if (!hand) continue;
    // The arms get a whole new colour, white with this alpha, while the body's renderers keep
    // their own tint.
    ForEachRenderer(hand->game_object(),
                    [alpha](RendererComponent& r) { r.color = Color(1, 1, 1, alpha); });
  }
}

void ReplayObjectScript::SetNameAlpha(float alpha) {
  _name_alpha = alpha;
  // With an outline script the alpha goes through it; the label is set directly only when there is
  // none.
  if (_name_outline) {
    _name_outline->UpdateAlpha(alpha);
  } else if (_name_label) {
    _name_label->color.a = alpha;
  }
}

// *The ghost's clock.*
float ReplayObjectScript::ElapsedTime() const {
  const Time& t = app().time();
  // The whole-step count holds only at normal speed. At any other time scale the drawn clock is
  // used, which also moves between steps.
  if (t.time_scale == 1.0f) {
    // Counted in whole steps and multiplied out as the race clock is, so a ghost of the
    // player's own run finishes on the very step the player did.
    auto steps =
        std::llround((t.fixed_time() - _race_fixed_start_time) / Time::FIXED_DELTA_TIME_EXACT);
    // Rounding removes the error of the subtraction: 149.9998 steps count as 150.
    return Time::FIXED_DELTA_TIME * static_cast<float>(steps);
  }
  return static_cast<float>(t.time - _race_start_time);
}

// Besides answering, this takes over the race's start times on the first call after the start.
// While the race is not running it clears _clock_running, so the next start is picked up afresh.
bool ReplayObjectScript::Racing() {
  GameScript* race = Race();
  if (!_initialized || !_replay_data || !race || !race->_race_started) {
    _clock_running = false;
    return false;
  }
  // Copied only once, because ShiftClock moves these copies; reading the race's times on each call
  // would undo a loop jump.
  if (!_clock_running) {
    // The race's own start times, whichever handler sees the start first.
    _race_start_time = race->_race_start_time;
    _race_fixed_start_time = race->_race_fixed_start_time;
    _clock_running = true;
  }
  return true;
}

// A later start means less time elapsed. Going from 36.5 to 12.22 moves the start 24.28 later.
// Both starts move, so ElapsedTime agrees whichever of the two it uses.
void ReplayObjectScript::ShiftClock(float new_time) {
  double shift = static_cast<double>(ElapsedTime()) - static_cast<double>(new_time);
  _race_start_time += shift;
  _race_fixed_start_time += shift;
  _race_time = new_time;
}

// *Finishing*, on the fixed step.
void ReplayObjectScript::FixedUpdate() {
  if (!Racing() || _fixed_podium_started) return;
  if (ElapsedTime() >= _replay_data->_replay_time - END_MARGIN) RegisterFinish();
}

void ReplayObjectScript::RegisterFinish() {
  // Called from the fixed step and from PodiumUpdate. The flag lets only the first call through,
  // so a ghost takes one place.
  if (_fixed_podium_started) return;
  _fixed_podium_started = true;
  GameScript* race = Race();
  // The looped mentor is given place 2 without being entered in the race's results; so is a ghost
  // without a race.
  _podium_place = _looped_replay || !race
                      ? 2
                      : race->FinishedRace(_replay_data->_player_name, _replay_data->_replay_time);
}

// *Each drawn frame.*
void ReplayObjectScript::Update() {
  if (!Racing()) return;
  _race_time = ElapsedTime();
  // A drawn frame sees the clock after the frame's fixed steps, a step ahead of what the finish
  // check on the step saw: the flight waits for the step to register the finish, so places go
  // by the fixed step alone.
  if (_race_time >= _replay_data->_replay_time - END_MARGIN && _fixed_podium_started) {
    PodiumUpdate();
    return;
  }
  const ReplayFrame* frame = &_replay_data->GetFrame(_mid_frame, _race_time);
  // The tutorial mentor's run loops with the race's loop.
  GameScript* race = Race();
  if (_looped_replay && race) {
    float warped = math::LoopedReplayTime(race->_loop_state, _race_time);
    // LoopedReplayTime hands back its argument untouched when there is no jump, so an exact
    // comparison is enough. In state 1 a time of 36.5 returns 12.22, and the frame is fetched
    // again for the new time.
    if (warped != _race_time) {
      ShiftClock(warped);
      frame = &_replay_data->GetFrame(_mid_frame, _race_time);
    }
    if (race->_loop_state == 0) {
      // Kept in a member because the pointer is used after this block, and its address marks the
      // parked case below.
      _parked_frame = ReplayFrame();
      frame = &_parked_frame;
    }
  }
  // Must come before DrawFrame, which overwrites _prev_rope_points_count; the throw sound needs
  // the old count.
  PlaySounds(*frame);
  SetAnimator(frame->_animator_walking, frame->_animator_flying, frame->_animator_rope);
  DrawFrame(*frame);
  // Parked at the origin, the mentor is not shown: it would stand inside whatever is there.
  if (frame == &_parked_frame) {
    // Set after DrawFrame, which may just have given the ghost an alpha by its distance.
    SetAnimationAlpha(0.0f);
    SetNameAlpha(0.0f);
  }
  // The trail follows the sprite and grows with the speed.
  if (_trail_object && _character_sprite) {
    // Uses the speed PlaySounds has just stored: 20 units per second gives 0.3.
    _trail_time = character_look::FollowWithTrail(*_trail_object, *_character_sprite, _trail_time,
                                                  _velocity_power * 0.05f * 0.3f,
                                                  static_cast<float>(app().time().delta_time));
    if (_trail) _trail->emitting = true;
  }
}

void ReplayObjectScript::SetAnimator(bool walking, bool flying, bool rope) {
  character_look::SetPose(_character_animation, walking, flying, rope);
}

// Only one of the two loops has work: going from 5 to 3 disables segments 3 and 4, going from 3 to
// 5 enables them. The stored count must match what is shown.
void ReplayObjectScript::SetRopeSegmentsShown(int count) {
  for (int i = count; i < _prev_rope_points_count; ++i) {
    _rope_threads_script[static_cast<std::size_t>(i)]->SetEnabled(false);
  }
  for (int i = _prev_rope_points_count; i < count; ++i) {
    _rope_threads_script[static_cast<std::size_t>(i)]->SetEnabled(true);
  }
  _prev_rope_points_count = count;
}

// *Drawing a frame.*
void ReplayObjectScript::DrawFrame(const ReplayFrame& frame) {
  if (!_character_sprite) return;
  Vec2 p = frame.position();
  Transform& sprite = _character_sprite->transform();
  sprite.set_position(p);
  sprite.set_rotation(frame._player_rotation);
  sprite.local_scale.x = frame._player_scale;
  if (_name_object) _name_object->transform().set_position(p);
  // Ghosts near the player fade.
  GameScript* race = Race();
  // The last alpha set serves the rope when there is no player's body to measure from.
  float alpha = _animation_alpha;
  if (_transparency && race && race->rigid_body) {
    float d = Vec2::Distance(race->CharacterPosition(), p);
    // Halfway between the two distances the name has alpha 0.5 and the body is midway between
    // MIN_ALPHA and 1.
    math::GhostFade fade =
        math::FadeByDistance(d, MIN_ALPHA_DISTANCE, MAX_ALPHA_DISTANCE, MIN_ALPHA);
    alpha = fade.alpha;
    SetAnimationAlpha(fade.alpha);
    SetNameAlpha(fade.name_alpha);
  }
  // The rope, segment by segment.
  int count = std::clamp(frame._rope_points_count, 0, ROPE_SEGMENTS);
  // The recorded count has been limited to ROPE_SEGMENTS, so it can index the segments below.
  SetRopeSegmentsShown(count);
  float radius = race ? race->character_radius() : 0.5f;
  // Tells each segment how far along the rope it begins: lengths of 2 and 3 make the first three
  // start at 0, 2 and 5.
  float threads_distance = 0.0f;
  for (int j = 0; j < count; ++j) {
    Vec2 from = frame.RopePoint(j);
    Vec2 to;
    // Point 0 is the far end of the rope. Each point starts one segment, so as many segments as
    // points are drawn, the last one running to the ghost.
    if (j + 1 < count) {
      to = frame.RopePoint(j + 1);
    } else {
      // The last segment reaches the ghost and stops short of it by the character's radius.
      Vec2 towards = p - from;
      // The lower limit keeps the length positive when the point is inside the body: a distance of
      // 0.3 with a radius of 0.5 gives 0.0001 and not -0.2.
      float length = std::max(towards.Length() - radius, 0.0001f);
      to = from + towards.Normalized() * length;
    }
    RopeThreadScript* thread = _rope_threads_script[static_cast<std::size_t>(j)];
    if (_transparency) thread->SetAlpha(alpha);
    thread->SetPosition(from, to, threads_distance);
    threads_distance += Vec2::Distance(from, to);
  }
}

// *Sounds.*
void ReplayObjectScript::PlaySounds(const ReplayFrame& frame) {
  // Finds the events by comparing this frame with remembered ones: u is the velocity since the
  // last frame, u1 the one before it, and the _prev flags hold the last pose.
  GameScript* race = Race();
  Vec2 camera =
      race && race->_main_camera ? race->_main_camera->transform().position().xy() : Vec2{};
  Vec2 p = frame.position();
  auto v = [camera](Vec2 at) { return math::SoundDistanceFactor(camera, at); };
  // Two drawn frames can fall on the same step and have equal times; the lower limit avoids a
  // division by zero.
  float dt = std::max(_race_time - _race_time_1, 0.000001f);
  Vec2 u = (p - _position_1) / dt;
  Vec2 u1 = (_position_1 - _position_2) / std::max(_race_time_1 - _race_time_2, 0.000001f);
  bool moving = u.SqrLength() > 0.0f && u1.SqrLength() > 0.0f;
  bool rope_end = frame._rope_points_count > 0 && frame._animator_rope;
  if (_player_audio) {
    if (!_first_update && _prev_rope_points_count == 0 && frame._rope_points_count == 1) {
      _player_audio->ThrowRopeSound(v(p));
    }
    if (_prev_rope && !frame._animator_rope) _player_audio->ReleaseRopeSound(v(p));
    if (!_first_update && rope_end && !_prev_rope_end) {
      // Its volume goes by the distance to the rope's end, where the other sounds use the ghost's
      // own position.
      _player_audio->RopeHitSound(v(frame.RopePoint(0)));
    }
    // A hit while flying: louder the harder.
    if (frame._animator_flying && _prev_flying && moving) {
      // A velocity change of 7 or less is silent, 13.5 gives half volume and 20 or more full
      // volume, before the distance factor.
      float hit = std::clamp(((u - u1).Length() - 7.0f) / 13.0f, 0.0f, 1.0f);
      _player_audio->CharacterHitSound(hit * v(p));
    }
    // A swing that turns back on the rope.
    if (frame._animator_rope && moving && Vec2::Dot(u, u1) < 0.0f) {
      // A negative dot product means the motion turned by more than a right angle. Speeds up to
      // 2.5 are silent, 3.75 gives half and 5 the full volume.
      float swing = std::clamp((u.Length() - 2.5f) / 2.5f, 0.0f, 1.0f);
      _player_audio->CharacterRopeHitSound(swing * v(p));
    }
  }
  _velocity_power = u.Length();
  // The older values are filled first; the other way round, both would end up holding the current
  // frame.
  _race_time_2 = _race_time_1;
  _race_time_1 = _race_time;
  _position_2 = _position_1;
  _position_1 = p;
  _prev_rope = frame._animator_rope;
  _prev_rope_end = rope_end;
  _prev_flying = frame._animator_flying;
  _first_update = false;
}

// *Podium flight.*
void ReplayObjectScript::PodiumUpdate() {
  const double now = app().time().time;
  GameScript* race = Race();
  if (!_podium_started) {
    // Does nothing once the fixed step has registered the finish. The place must be known before
    // the lookup of "Place" and its number below.
    RegisterFinish();
    Vec2 from = _character_sprite ? _character_sprite->transform().position().xy() : Vec2{};
    float rotation = _character_sprite ? _character_sprite->transform().rotation() : 0.0f;
    // Without a podium or a matching place the ghost flies back to where it finished.
    Vec2 target = from;
    GameObject* place = race && race->_podium
                            ? race->_podium->FindChild("Place" + std::to_string(_podium_place))
                            : nullptr;
    if (place) target = place->transform().position().xy();
    // The flight starts with the run's last motion.
    math::PodiumStart start;
    // The smaller of the stated count and the frames really held, so the last two can be indexed.
    // With fewer than two the flight starts without velocity or spin.
    const int n = std::min(_replay_data->_number_of_frames,
                           static_cast<int>(_replay_data->_replay_frames.size()));
    if (n >= 2) {
      start = math::PodiumStartMotion(_replay_data->_replay_frames[static_cast<std::size_t>(n - 2)],
                                      _replay_data->_replay_frames[static_cast<std::size_t>(n - 1)],
                                      static_cast<float>(_replay_data->_frame_rate),
                                      Time::FIXED_DELTA_TIME);
    }
    // Built once at the start of the flight; later frames only ask it for the position and
    // rotation at their time.
    _polynomial_lerp =
        PolynomialLerp3D(from, target, start.velocity, {}, rotation, start.spin, PODIUM_SECONDS);
    SetRopeSegmentsShown(0);
    SetAnimator(false, true, false);
    _podium_animation_alpha_start = _animation_alpha;
    _podium_canvas_alpha_start = _name_alpha;
    // The first three show their names on the podium, whatever the names setting.
    if (_name_label) _name_label->text = _podium_place < 4 ? _replay_data->_player_name : "";
    if (_name_outline) _name_outline->UpdateName();
    // Dated back to the end of the run: if this frame comes 0.03 seconds after it, the flight is
    // already 0.03 seconds old.
    _state_start_time =
        now - (static_cast<double>(_race_time) - (_replay_data->_replay_time - END_MARGIN));
    _podium_started = true;
  }
  ++_podium_frame;
  float k = static_cast<float>(now - _state_start_time);
  if (k < PODIUM_SECONDS) {
    float f = k / PODIUM_SECONDS;
    // Runs evenly from the alpha at the finish up to 1: from 0.4 it is 0.7 halfway.
    SetAnimationAlpha(_podium_animation_alpha_start + f * (1.0f - _podium_animation_alpha_start));
    SetNameAlpha(_podium_canvas_alpha_start + f * (1.0f - _podium_canvas_alpha_start));
  } else {
    SetAnimationAlpha(1.0f);
    SetNameAlpha(1.0f);
    SetAnimator(false, false, false);
    // Holds the time at the end of the curve, so every later frame leaves the ghost standing where
    // the flight ended.
    k = PODIUM_SECONDS;
  }
  if (_character_sprite) {
    Vec2 p = _polynomial_lerp.Position(k);
    _character_sprite->transform().set_position(p);
    _character_sprite->transform().set_rotation(_polynomial_lerp.Rotation(k));
    // DrawFrame no longer runs during the flight, so the name has to be moved along here.
    if (_name_object) _name_object->transform().set_position(p);
  }
}

VANTREL_REGISTER_COMPONENT(ReplayObjectScript, [](auto& t) {
  t.Field("_transparency", &ReplayObjectScript::_transparency)
      .Field("_hide_player_names", &ReplayObjectScript::_hide_player_names);
});

}  // namespace vantrel
