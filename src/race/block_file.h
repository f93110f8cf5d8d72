#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "maps/level_map.h"
#include "race/blocks_math.h"

namespace vantrel {

// One room of the endless run as stored: a level map (levels/blocks/blockN.tmj, or closingN.tmj
// for the rooms that seal a door) with its entrance at the origin, whose map properties give the
// doors ("side1", "side2", "end_x", "end_y") and "name", and whose marker "BackgroundMask" is
// the room's rectangle.
struct BlockFile {
  std::string name;
  blocks_math::Doors doors;
  blocks_math::Box mask;  // relative to the entrance
  LevelMap map;

  // Null with a message naming the file and what is wrong.
  static std::optional<BlockFile> Load(const std::filesystem::path& file, std::string* error);
};

// The course's rooms under the asset folders: blockN.tmj from 0 up to the first missing one,
// and the four closing rooms. An error names the first file missing or wrong.
struct BlockSet {
  std::vector<BlockFile> blocks;
  std::vector<BlockFile> closing;
  static std::optional<BlockSet> Load(const std::vector<std::filesystem::path>& asset_roots,
                                      std::string* error);
};

}  // namespace vantrel
