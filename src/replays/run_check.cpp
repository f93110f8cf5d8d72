/*
 * Decides whether a recorded run could have been played on a given course and matches what is
 * claimed about it. A RunCourse holds the start, the finish box and the walls, taken from a level
 * or from a map's points; the RunCheck built on it derives a top speed once. CheckFile decodes
 * bytes and hands the run to Check, which compares header values and claim first, then walks the
 * frames. An empty string means the run passed; otherwise the first failed test is returned as
 * text.
 */
#include "replays/run_check.h"

#include <algorithm>
#include <cmath>

#include "maps/level_map.h"
#include "replays/replay_data.h"
#include "replays/replay_file_format.h"

namespace vantrel {

namespace {

// A step may take a little longer than one sample interval (the fixed steps do not divide it
// evenly everywhere), and floats round.
constexpr float STEP_SLACK = 1.25f;
constexpr float DISTANCE_SLACK = 0.05f;

float DistanceToBox(Vec2 p, Vec2 lo, Vec2 hi) {
  // On each axis at most one difference is positive, and inside the box's span the 0 wins. For p
  // (5, 2) and a box from (0, 0) to (3, 4), dx is 2, dy is 0 and the distance 2.
  float dx = std::max({lo.x - p.x, 0.0f, p.x - hi.x});
  float dy = std::max({lo.y - p.y, 0.0f, p.y - hi.y});
  return std::sqrt(dx * dx + dy * dy);
}

std::string Where(int frame, const ReplayFrame& f) {
  return "frame " + std::to_string(frame) + " at (" + std::to_string(f._player_position_x) + ", " +
         std::to_string(f._player_position_y) + ")";
}

}  // namespace

RunCourse RunCourse::FromLevel(const LevelMap& level) {
  RunCourse course;
  if (const LevelMap::Object* start = level.FindMarker("Start")) course.start = start->position;
  if (const LevelMap::Object* end = level.FindMarker("EndLevel")) {
    // The marker's position is the middle of the finish: at (10, 4) with size (2, 6) the box runs
    // from (9, 1) to (11, 7).
    course.finish_min = end->position - end->size * 0.5f;
    course.finish_max = end->position + end->size * 0.5f;
  }
  course.walls = level.walls;
  return course;
}

RunCourse RunCourse::FromMap(Vec2 start, Vec2 finish_p1, Vec2 finish_p2,
                             std::vector<std::vector<Vec2>> walls) {
  RunCourse course;
  course.start = start;
  // The two points may be any opposite corners: (8, 1) and (5, 3) become the box from (5, 1) to
  // (8, 3).
  course.finish_min = {std::min(finish_p1.x, finish_p2.x), std::min(finish_p1.y, finish_p2.y)};
  course.finish_max = {std::max(finish_p1.x, finish_p2.x), std::max(finish_p1.y, finish_p2.y)};
  course.walls = std::move(walls);
  return course;
}

std::unique_ptr<RunCheck> RunCheck::ForLevel(const std::vector<std::filesystem::path>& asset_roots,
                                             int level, std::string* error) {
  std::optional<std::filesystem::path> file = FindLevelFile(asset_roots, level);
  // Without a level file the result is null and error is left untouched, unlike a map that fails
  // to load, where error is handed to the loader.
  if (!file) return nullptr;
  std::optional<LevelMap> map = LevelMap::Load(*file, error);
  if (!map) return nullptr;
  return std::make_unique<RunCheck>(RunCourse::FromLevel(*map));
}

// _walls is built from _course, not from the moved-from parameter, so _course has to be declared
// before it in the class.
RunCheck::RunCheck(RunCourse course) : _course(std::move(course)), _walls(_course.walls) {
  // A fall from the course's top to its bottom adds to the fastest swing.
  float low = std::min({_course.start.y, _course.finish_min.y});
  float high = std::max({_course.start.y, _course.finish_max.y});
  if (!_walls.empty()) {
    low = std::min(low, _walls.bounds().min.y);
    high = std::max(high, _walls.bounds().max.y);
  }
  double height = std::max(0.0, static_cast<double>(high) - low);
  // Energy adds up in squares: a rope speed of 30 and a fall of 35 under gravity 10 would give the
  // root of 900 + 700, which is 40.
  _max_speed = static_cast<float>(std::sqrt(
      static_cast<double>(FASTEST_ROPE_SPEED) * FASTEST_ROPE_SPEED + 2.0 * GRAVITY * height));
}

std::string RunCheck::CheckFile(std::string_view bytes, const RunClaim& claim) const {
  std::string error;
  std::unique_ptr<ReplayData> run = ReplayFileReader::ReadAllBytes(bytes, &error);
  if (!run) return "the replay file cannot be read: " + error;
  return Check(*run, claim);
}

std::string RunCheck::Check(const ReplayData& run, const RunClaim& claim) const {
  const int frames = run._number_of_frames;
  // Every later index into the frames relies on this bound, including f[0].
  if (frames <= 0 || static_cast<std::size_t>(frames) > run._replay_frames.size()) {
    return "the run has no frames";
  }
  if (run._frame_rate != FRAME_RATE) {
    return "the run is recorded at " + std::to_string(run._frame_rate) + " frames a second, not " +
           std::to_string(FRAME_RATE);
  }
  if (frames > MAX_FRAMES) return "the run has more frames than the game records";
  const float time = run._replay_time;
  if (!(time > 0.0f) || !std::isfinite(time)) return "the run's time is not a positive number";

  if (claim.number_of_frames && *claim.number_of_frames != frames) {
    return "the record names " + std::to_string(*claim.number_of_frames) +
           " frames, the file holds " + std::to_string(frames);
  }
  // Written as a negated "within", so a claimed time that is not a number fails too.
  if (claim.seconds && !(std::fabs(*claim.seconds - time) <= SECONDS_SLACK)) {
    return "the record's time " + std::to_string(*claim.seconds) + " s is not the run's " +
           std::to_string(time) + " s";
  }
  // The file holds the name already cut and cleaned, so the claimed name goes through the same
  // conversion before the two are compared.
  if (claim.player_name && ReplayFileFormat::NameForFile(*claim.player_name) != run._player_name) {
    return "the record's player name is not the run's";
  }

  // The recorder samples every 1/20 s of race time until the finish, up to its capacity.
  const double expected = static_cast<double>(time) * FRAME_RATE;
  // A full recorder stops sampling while the race goes on, so such a run may have fewer frames
  // than its time suggests and end far from the finish. Only then are the frame count and finish
  // tests skipped; at 20 frames a second, a 60 s run must otherwise have about 1200.
  const bool cut = frames == MAX_FRAMES && expected >= MAX_FRAMES - FRAME_COUNT_SLACK;
  if (!cut && std::fabs(expected - frames) > FRAME_COUNT_SLACK) {
    return "a run of " + std::to_string(time) + " s has about " +
           std::to_string(static_cast<long long>(std::llround(expected))) + " frames, not " +
           std::to_string(frames);
  }

  const auto& f = run._replay_frames;
  if (Vec2::Distance(f[0].position(), _course.start) > START_DISTANCE) {
    return "the run does not start at the level's start: " + Where(0, f[0]);
  }

  // The furthest one sample interval can carry the character: a top speed of 40 at 20 frames a
  // second gives 2 * 1.25 + 0.05 = 2.55 units. Squaring it spares a root for each pair of frames.
  const float max_step = _max_speed / FRAME_RATE * STEP_SLACK + DISTANCE_SLACK;
  const float max_step_sq = max_step * max_step;
  for (int i = 1; i < frames; ++i) {
    Vec2 a = f[static_cast<std::size_t>(i - 1)].position();
    Vec2 b = f[static_cast<std::size_t>(i)].position();
    if ((b - a).SqrLength() > max_step_sq) {
      return "the run moves faster than any rope allows: " + Where(i, f[static_cast<size_t>(i)]) +
             " is " + std::to_string(Vec2::Distance(a, b)) + " units from the frame before";
    }
    // A step within the speed limit can still jump a thin wall, so the straight line between the
    // two positions is tested as well.
    if (_walls.CrossesOutline(a, b)) {
      return "the run passes through a wall between frame " + std::to_string(i - 1) + " and " +
             Where(i, f[static_cast<std::size_t>(i)]);
    }
  }

  // The last sample is taken at most one interval before the character reaches the finish.
  if (!cut) {
    const ReplayFrame& last = f[static_cast<std::size_t>(frames - 1)];
    // The position is the body's centre, which may still be its radius plus one more step away
    // from the box.
    float reach = CHARACTER_RADIUS + max_step;
    if (DistanceToBox(last.position(), _course.finish_min, _course.finish_max) > reach) {
      return "the run does not end in the finish area: " + Where(frames - 1, last);
    }
  }
  return {};
}

}  // namespace vantrel
