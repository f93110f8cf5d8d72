#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/vec2.h"
#include "replays/replay_data.h"
#include "shell/game_data.h"

namespace vantrel {

// What the race hands the recorder on each fixed step, once the character's physics and its
// state flags for the step are settled (before the sprite follows the body).
struct ReplaySample {
  Vec2 position;          // the physics body's world position
  float rotation = 0.0f;  // the body's rotation, degrees (any range)
  float scale = 1.0f;     // the sprite's horizontal local scale: its sign is the facing
  bool walking = false;   // the race's three animation flags for this step
  bool flying = false;
  bool rope = false;
  bool throwing_rope = false;         // a rope is in flight
  bool hanging = false;               // the character's state is Rope (hanging on an attached rope)
  Vec2 rope_joint;                    // the rope's end: the flying tip while a rope is thrown
  std::span<const Vec2> rope_points;  // the fixed rope points, wall end first
};

// Samples the player's run into a buffer at _frame_rate samples per second of race time. One
// per race scene; the buffer is rewound, not rebuilt, for every start and retry.
class ReplayRecorder {
 public:
  static constexpr int MAX_NUMBER_OF_FRAMES = 30000;

  ReplayRecorder();

  // Rewinds the buffer and the clock for a new race.
  void Init();
  // Called on each fixed step while the run is recorded. Takes a sample on the first step
  // whose start time has reached the next sample's time: at 60 steps and 20 samples a second,
  // steps 0, 3, 6, ... A full buffer keeps its first MAX_NUMBER_OF_FRAMES frames.
  void SaveFrame(const ReplaySample& sample);

  // Saves the recorder's run to path (ReplayData::Save), holding the recorder until the save
  // ends: it is held from this call on, before the save has taken its turn.
  static Routine SaveRun(std::shared_ptr<ReplayRecorder> recorder, std::string path);

  // Whether a race of this mode on this level is recorded (and its best run kept).
  static bool RecordingApplies(GameData::GameMode mode, int level, bool user_map);
  // Whether a finished race replaces the stored best run: faster, or no best run stored (0).
  // The same time does not.
  static bool BeatsBestTime(float race_time, float best_time) {
    return best_time == 0.0f || race_time < best_time;
  }

  ReplayData _replay_data;
  // Race time seen by the recorder: a whole number of fixed steps, so it never drifts.
  double _time = 0.0;

 private:
  std::int64_t _steps = 0;
};

}  // namespace vantrel
