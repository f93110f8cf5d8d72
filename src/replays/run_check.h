#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/physics/polygon_interior.h"
#include "platform/vec2.h"

namespace vantrel {

class ReplayData;
struct LevelMap;

// Where a run must go: from the start into the finish area without passing through a wall.
struct RunCourse {
  Vec2 start;
  Vec2 finish_min;  // the axis-aligned finish area
  Vec2 finish_max;
  std::vector<std::vector<Vec2>> walls;

  // A catalogue level: its "Start" marker, its "EndLevel" rectangle and its walls.
  static RunCourse FromLevel(const LevelMap& level);
  // A player-made map: its start, the two corners of its finish and its traced walls.
  static RunCourse FromMap(Vec2 start, Vec2 finish_p1, Vec2 finish_p2,
                           std::vector<std::vector<Vec2>> walls);
};

// What a run's database record says about it; fields left empty are not compared.
struct RunClaim {
  std::optional<int> number_of_frames;
  std::optional<float> seconds;  // the finishing time (challenge and team-battle records)
  std::optional<std::string> player_name;
};

// Judges whether a recorded run can have been raced on a course, so that neither the server
// nor a player racing a downloaded ghost believes a run that claims a time it did not race,
// skips a wall or moves faster than any rope can swing. Everything a run can break is checked
// on the file alone: the frame rate the game records at; a frame count that agrees with the
// time; the first sample at the course's start and the last one in its finish area; every step
// between two samples no faster than the fastest rope plus a fall from the course's full
// height; no step crossing a wall's outline. Building it lays the walls into a grid once; a
// check then costs about a microsecond every hundred samples.
class RunCheck {
 public:
  // The game records 20 samples a second, at most 30000 (the rest of a longer run is cut).
  static constexpr int FRAME_RATE = 20;
  static constexpr int MAX_FRAMES = 30000;
  // The race's gravity, and the arc speed limit of a swing plus the fastest reel.
  static constexpr float GRAVITY = 9.8f;
  static constexpr float FASTEST_ROPE_SPEED = 40.0f + 8.0f;
  static constexpr float CHARACTER_RADIUS = 0.5f;
  // The first sample is taken on the race's first step, at the start.
  static constexpr float START_DISTANCE = 1.0f;
  // Samples fall on fixed steps: the count may differ from time × rate by this much.
  static constexpr int FRAME_COUNT_SLACK = 3;
  static constexpr float SECONDS_SLACK = 0.001f;

  explicit RunCheck(RunCourse course);
  // The check for catalogue level n, read from its file under the asset folders; null when no
  // folder holds one, or with *error when it does not read.
  static std::unique_ptr<RunCheck> ForLevel(const std::vector<std::filesystem::path>& asset_roots,
                                            int level, std::string* error);

  // Empty when the run can be believed; otherwise why not, in a sentence.
  std::string Check(const ReplayData& run, const RunClaim& claim = {}) const;
  // The same for a replay file's bytes, which are read first.
  std::string CheckFile(std::string_view bytes, const RunClaim& claim = {}) const;

  // The fastest a character can move on this course, units per second.
  float max_speed() const { return _max_speed; }

 private:
  RunCourse _course;
  PolygonInterior _walls;
  float _max_speed = 0.0f;
};

}  // namespace vantrel
