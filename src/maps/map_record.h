#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/image/image.h"
#include "platform/image/outline_tracer.h"
#include "platform/vec2.h"

namespace vantrel {

// One player-made map: the picture, its placed points and its traced walls. Points are in world
// units relative to the picture's centre, y up.
struct QuarletMapData {
  Vec2 player_start;
  Vec2 rope_start;
  Vec2 podium;
  bool podium_right = false;
  Vec2 level_end_p1;  // two opposite corners of the finish rectangle
  Vec2 level_end_p2;
  bool rope_start_flag = false;  // the race starts hanging on the rope
  float pixels_per_unit = 0.0f;
  std::shared_ptr<const Image> picture;
  OutlinePaths paths;
};

// The map record's bytes, little-endian, no padding: magic, version, player start, rope start,
// podium, podium-right byte, level end p1 and p2, rope start flag (32-bit), pixels per unit;
// in the plain file the picture block (byte count, PNG bytes); then the path count and each
// path as its point count and points.
inline constexpr std::size_t MAP_RECORD_FIELDS_SIZE = 57;

std::string EncodeMapRecord(const QuarletMapData& map,
                            std::optional<std::string_view> picture_png = std::nullopt);

// Reads a record in order, one part at a time, never past its end: every count is checked
// against the bytes left before anything is allocated for it. On a fault the part that failed
// leaves `error` set and the fields before it already stored.
class MapRecordReader {
 public:
  enum class Header { Ok, TooShort, WrongMagic, WrongVersion };

  explicit MapRecordReader(std::string_view record) : _data(record) {}

  // Magic and version (QuarletFile's).
  Header ReadHeader();
  // Positions, flags and scale, stored into `map` one by one; every number must be finite and
  // the scale positive.
  bool ReadFields(QuarletMapData& map, std::string& error);
  bool ReadPictureBlock(std::string_view& png, std::string& error);
  bool ReadPaths(OutlinePaths& paths, std::string& error);

 private:
  bool Take(std::size_t count, const char*& out);
  bool ReadInt32(std::int32_t& value);
  bool ReadFloat(float& value);
  bool ReadPoint(Vec2& value, const char* name, std::string& error);

  std::string_view _data;
  std::size_t _pos = 0;
};

}  // namespace vantrel
