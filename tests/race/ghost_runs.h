#pragma once

// Ghost runs for the race tests: real recorded runs (the player's own, saved by a race) copied
// with a new header, or small runs laid out frame by frame, written as the game writes them.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "replays/replay_data.h"
#include "replays/replay_file_format.h"
#include "replays/replay_frame.h"

namespace vantrel::testing {

struct RunHeader {
  std::string name = "Ghost";
  int rating = 0;
  int elo = 1500;
  int skin = 10;
  int rope = 0;
  float replay_time = -1.0f;  // below 0: the run's own
  int hand = -1;              // below 0: the run's own
};

inline void WriteRun(const std::filesystem::path& path, const ReplayData& run,
                     const RunHeader& header) {
  ReplayData copy = run;
  copy._player_name = header.name;
  copy._rating = header.rating;
  copy._elo_rating = header.elo;
  copy._skin_number = header.skin;
  copy._rope_number = header.rope;
  if (header.hand >= 0) copy._hand_number = header.hand;
  if (header.replay_time >= 0.0f) copy._replay_time = header.replay_time;
  std::string bytes;
  ReplayFileEncoder encoder(bytes);
  encoder.WriteHeader(copy, copy._number_of_frames, copy._player_name);
  for (int i = 0; i < copy._number_of_frames; ++i) {
    encoder.WriteFrame(copy._replay_frames[static_cast<std::size_t>(i)]);
  }
  std::string error;
  ASSERT_TRUE(Files::CreateDirectories(path.parent_path(), &error)) << error;
  ASSERT_TRUE(Files::WriteAllBytes(path, bytes, &error)) << error;
}

// A run standing or moving in a straight line: frame i at start + step * i, 20 frames a second.
inline ReplayData StraightRun(Vec2 start, Vec2 step, int frames, float replay_time) {
  ReplayData run(frames);
  run._number_of_frames = frames;
  run._frame_rate = 20;
  run._replay_time = replay_time;
  for (int i = 0; i < frames; ++i) {
    ReplayFrame& f = run._replay_frames[static_cast<std::size_t>(i)];
    f._player_position_x = start.x + step.x * static_cast<float>(i);
    f._player_position_y = start.y + step.y * static_cast<float>(i);
    f._animator_flying = true;
  }
  return run;
}

}  // namespace vantrel::testing
