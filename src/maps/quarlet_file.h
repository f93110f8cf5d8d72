#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "maps/map_record.h"

namespace vantrel {

// Map files. The game writes and reads the PNG variant: an ordinary picture whose chunk list
// ends with an ancillary, private, safe-to-copy "roPe" chunk holding the map record just before
// IEND, so any viewer shows the map and picture tools keep or ignore the chunk. The plain
// variant is the record alone with the picture embedded as PNG bytes.
//
// Every operation reports failure by its result and one log line and never throws. Files come
// from other apps and players: every size and count is checked against the data, nothing is
// allocated on a file's word alone, and a file over MAX_FILE_SIZE is refused unread. Saving
// replaces the file atomically, so a failed save keeps the earlier map.
class QuarletFile {
 public:
  static constexpr std::int32_t QUARLET_FILE_MAGIC_NUMBER = 0x101CAFFE;
  static constexpr std::int32_t QUARLET_FILE_VERSION = 1;
  static constexpr std::string_view CHUNK_TYPE = "roPe";
  static constexpr std::uint64_t MAX_FILE_SIZE = std::uint64_t{256} << 20;
  // The start of every failure's log line.
  static constexpr std::string_view LOAD_ERROR = "LoadQuarletFile error = ";
  static constexpr std::string_view SAVE_ERROR = "Error saving rope file ";

  // On the game-wide map (quarlet_file_game.cpp; GameData::game_data's _user_map_* fields,
  // _user_pixels_per_unit and the picture _user_map_image).
  //
  // Saving traces the picture's walls at _user_pixels_per_unit and stores them with the map;
  // on success _user_map_path is the file.
  static bool SaveQuarletFileAsPNG(const std::filesystem::path& file_path);
  static bool SaveQuarletFile(const std::filesystem::path& file_path);
  // Loading fills the game-wide fields and the picture (dropping the texture made from an
  // earlier picture) and gives the walls for the level object's polygon collider in
  // level_paths; on success _user_map_path is the file. A failed load leaves the fields read
  // before the fault changed, the others, level_paths and _user_map_path as they were.
  static bool LoadQuarletPNGFile(const std::filesystem::path& file_path, OutlinePaths& level_paths);
  static bool LoadQuarletFile(const std::filesystem::path& file_path, OutlinePaths& level_paths);

  // A PNG picture carrying a "roPe" chunk.
  static bool IsQuarletPNGFile(const std::filesystem::path& file_path);
  // A file starting with the magic number.
  static bool IsQuarletFile(const std::filesystem::path& file_path);

  // The same on a map of its own (tools, tests). The savers trace map.picture into map.paths;
  // the loaders store into `map` as above. *error, when given, gets the failure's text.
  static bool SavePNG(const std::filesystem::path& file_path, QuarletMapData& map,
                      std::string* error = nullptr);
  static bool SavePlain(const std::filesystem::path& file_path, QuarletMapData& map,
                        std::string* error = nullptr);
  static bool LoadPNG(const std::filesystem::path& file_path, QuarletMapData& map,
                      std::string* error = nullptr);
  static bool LoadPlain(const std::filesystem::path& file_path, QuarletMapData& map,
                        std::string* error = nullptr);
};

}  // namespace vantrel
