/*
 * Prints a recorded run as JSON. The command's callback hands the path and the inverted
 * --no-frames flag to the reader function, which loads the whole file, builds the header object,
 * adds the frames when wanted and returns an exit code for the callback to throw. Float fields
 * pass through a decimal round trip so that they print short.
 */
#include "app/tool_replay.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>

#include "replays/player_name_filter.h"
#include "replays/replay_data.h"
#include "replays/replay_file_format.h"

namespace vantrel {

namespace {

using Json = nlohmann::ordered_json;

// The shortest decimal that reads back as the same float, so 0.1f prints as 0.1.
double Shortest(float value) {
  // to_chars writes no terminator but strtod needs one, so the last byte of the buffer is kept
  // back for it.
  char text[32];
  // Widening 0.1f directly gives 0.10000000149011612. Going through the text "0.1" gives the
  // double nearest to 0.1, which prints as 0.1. NaN and infinity survive the trip, and the JSON
  // library prints them as null.
  auto [end, ec] = std::to_chars(text, text + sizeof(text) - 1, value);
  if (ec != std::errc()) return value;
  *end = '\0';
  return std::strtod(text, nullptr);
}

Json FrameJson(const ReplayFrame& frame) {
  // Starts as an array, so a frame without rope points prints [] rather than null.
  Json points = Json::array();
  for (int i = 0; i < frame._rope_points_count; ++i) {
    Vec2 p = frame.RopePoint(i);
    points.push_back({Shortest(p.x), Shortest(p.y)});
  }
  return {{"x", Shortest(frame._player_position_x)},
          {"y", Shortest(frame._player_position_y)},
          {"rotation", Shortest(frame._player_rotation)},
          {"scale", Shortest(frame._player_scale)},
          {"walking", frame._animator_walking},
          {"flying", frame._animator_flying},
          {"rope", frame._animator_rope},
          {"rope_points", std::move(points)}};
}

}  // namespace

// The magic and version in the output are the program's own constants, not values taken from the
// loaded data.
int ReplayInfo(const std::filesystem::path& file, bool with_frames) {
  std::string error;
  std::unique_ptr<ReplayData> data = ReplayFileReader::ReadAll(file, &error);
  if (!data) {
    std::cout << Json{{"error", error}}.dump(2) << "\n";
    return 1;
  }
  // The name as stored; files with names that are not UTF-8 are refused, so it prints as is.
  Json out = {{"magic", ReplayFileFormat::MAGIC},
              {"version", ReplayData::VERSION_NUMBER},
              {"player_name", data->_player_name},
              {"shown_name", std::string(PlayerNameFilter::ShownName(data->_player_name))},
              {"rope_number", data->_rope_number},
              {"skin_number", data->_skin_number},
              {"hand_number", data->_hand_number},
              {"rating", data->_rating},
              {"elo_rating", data->_elo_rating},
              {"number_of_frames", data->_number_of_frames},
              {"frame_rate", data->_frame_rate},
              {"replay_time", Shortest(data->_replay_time)}};
  // The JSON type keeps insertion order, so the long frame list prints after the header fields.
  // Without frames the key is absent, while number_of_frames is still printed.
  if (with_frames) {
    Json frames = Json::array();
    for (const ReplayFrame& frame : data->_replay_frames)
      frames.push_back(FrameJson(frame));
    out["frames"] = std::move(frames);
  }
  std::cout << out.dump(2) << "\n";
  return 0;
}

void AddReplayCommands(CLI::App& cli) {
  CLI::App* replay = cli.add_subcommand("replay", "Recorded runs (.dat files)");
  replay->require_subcommand(1);
  CLI::App* info = replay->add_subcommand("info", "Print a run as JSON: its header and frames");
  // Held by shared_ptr because the parse fills these after this function has returned; the
  // callback's copies keep them alive.
  auto file = std::make_shared<std::filesystem::path>();
  auto no_frames = std::make_shared<bool>(false);
  info->add_option("file", *file, "The replay file")->required();
  info->add_flag("--no-frames", *no_frames, "Print the header only");
  // The exit code leaves through CLI11's error path, which ends the program without a message.
  info->callback([file, no_frames] { throw CLI::RuntimeError(ReplayInfo(*file, !*no_frames)); });
}

}  // namespace vantrel
