#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/polynomial_lerp.h"
#include "platform/vec2.h"
#include "replays/replay_data.h"
#include "replays/replay_frame.h"
#include "replays/replay_ghost.h"

namespace vantrel {

class DynamicHand;
class GameObject;
class GameScript;
class OutlinedTextScript;
class PlayerAudioScript;
class RopeThreadScript;
class TextLabel;
class TrailRenderer;

// A ghost: an opponent's recorded run replayed beside the player, on the race's clock. It is
// only placed (no physics): its character, rope of up to 200 segments, two hands, name and trail
// follow the run frame by frame; it fades near the player, plays its sounds quietly near the
// camera, and when its run ends it announces its place and flies onto its podium step.
//
// The slot object carries it with the children BuildSlot makes: "character_sprite" (with the
// pivots "rotate1/rotate2/rotate3/character_animation", the last with the animator), "Name"
// (TextLabel and OutlinedTextScript), "Trail" (TrailRenderer), "PlayerAudio", "Hand1", "Hand2",
// "RopeEnd" (the hook, GhostRopeEnd). They are drawn as the player's pieces are (character_look).
// What it decides for the drawing: the sprite's place, turn and facing, _skin, _rope_texture,
// _hand, _animation_alpha (also set on every renderer under the sprite and the hands), the
// name's text and alpha, the trail's time and the segments of RopeThreadScript.
class ReplayObjectScript : public ReplayGhost {
 public:
  static constexpr float MIN_ALPHA_DISTANCE = 4.0f;
  static constexpr float MAX_ALPHA_DISTANCE = 6.0f;
  static constexpr float MIN_ALPHA = 0.2f;
  static constexpr int ROPE_SEGMENTS = 200;
  static constexpr float PODIUM_SECONDS = 1.5f;
  static constexpr int FALLBACK_SKIN = 5;

  // Makes the children a ghost slot needs under `slot` and the ghost on it.
  static ReplayObjectScript& BuildSlot(GameObject& slot);

  std::unique_ptr<ReplayData> _replay_data;
  ReplayFrame _mid_frame;
  std::vector<RopeThreadScript*> _rope_threads_script;
  int _prev_rope_points_count = 0;
  int _layer = 0;
  float _race_time = 0.0f;
  double _race_start_time = 0.0;
  double _race_fixed_start_time = 0.0;
  bool _initialized = false;
  bool _looped_replay = false;
  bool _transparency = true;
  bool _hide_player_names = false;
  int _current_race_index = 1;
  int _podium_place = 0;
  int _podium_frame = 0;
  bool _fixed_podium_started = false;
  bool _podium_started = false;
  PolynomialLerp3D _polynomial_lerp;
  double _state_start_time = 0.0;
  float _podium_animation_alpha_start = 0.0f;
  float _podium_canvas_alpha_start = 0.0f;
  bool _first_update = true;
  bool _prev_rope = false;
  bool _prev_rope_end = false;
  bool _prev_flying = false;
  Vec2 _position_1;
  Vec2 _position_2;
  float _race_time_1 = 0.0f;
  float _race_time_2 = 0.0f;
  float _velocity_power = 0.0f;

  // The look the run asks for (after the boss's replaces it) and what is shown now.
  int _skin = 0;
  int _rope = 0;
  int _hand = 0;
  std::string _rope_texture;
  float _animation_alpha = 1.0f;
  float _name_alpha = 1.0f;
  float _trail_time = 0.0f;

  // Scene pieces (BuildSlot sets them).
  GameObject* _character_sprite = nullptr;
  GameObject* _character_animation = nullptr;
  GameObject* _name_object = nullptr;
  TextLabel* _name_label = nullptr;
  OutlinedTextScript* _name_outline = nullptr;
  GameObject* _trail_object = nullptr;
  TrailRenderer* _trail = nullptr;
  PlayerAudioScript* _player_audio = nullptr;
  DynamicHand* _hand1 = nullptr;
  DynamicHand* _hand2 = nullptr;

  Routine LoadFile(std::string file_path, bool looped_replay) override;
  Routine Init();
  float GetDistance() override;
  void SetAnimationAlpha(float alpha);
  void SetNameAlpha(float alpha);
  // The ghost's elapsed race time by the game's clocks: the fixed clock while the time runs at
  // its normal rate, the scaled frame clock in slow motion; it stands still while paused.
  float ElapsedTime() const;
  const std::string& player_name() const;

 protected:
  void Awake() override;
  void FixedUpdate() override;
  void Update() override;
  void OnDestroy() override;

 private:
  GameScript* Race() const;
  // True while the race runs and the ghost is set up; picks up the race's start times first.
  bool Racing();
  void RegisterFinish();
  void PodiumUpdate();
  void DrawFrame(const ReplayFrame& frame);
  void PlaySounds(const ReplayFrame& frame);
  void SetAnimator(bool walking, bool flying, bool rope);
  void SetRopeSegmentsShown(int count);
  void ShiftClock(float new_time);

  bool _clock_running = false;
  ReplayFrame _parked_frame;
  std::vector<GameObject*> _segment_objects;
};

}  // namespace vantrel
