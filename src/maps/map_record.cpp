/*
 * Turns a map into the flat bytes of a map record and reads them back. EncodeMapRecord and
 * MapRecordReader mirror each other field by field, so a change of order or width in one needs the
 * same change in the other and in MAP_RECORD_FIELDS_SIZE. The bytes carry no tags saying what
 * comes next: a caller must read header, fields, picture block if the record has one, and paths in
 * that order, or one part is taken for another. Reading advances a single position, which Take
 * alone moves.
 */
#include "maps/map_record.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "maps/level_map.h"
#include "maps/quarlet_file.h"

namespace vantrel {
namespace {

static_assert(std::endian::native == std::endian::little,
              "the map record is little-endian and is copied as it stands");

void PutInt32(std::string& out, std::int32_t value) {
  char bytes[4];
  std::memcpy(bytes, &value, 4);
  out.append(bytes, 4);
}

void PutFloat(std::string& out, float value) {
  char bytes[4];
  std::memcpy(bytes, &value, 4);
  out.append(bytes, 4);
}

void PutPoint(std::string& out, Vec2 p) {
  PutFloat(out, p.x);
  PutFloat(out, p.y);
}

}  // namespace

std::string EncodeMapRecord(const QuarletMapData& map,
                            std::optional<std::string_view> picture_png) {
  // Adds up the exact length so the string is allocated once. One triangle without a picture takes
  // 57 + 4 for the path count + 4 for its point count + 3 * 8 = 89 bytes.
  std::size_t size = MAP_RECORD_FIELDS_SIZE + 4;
  if (picture_png) size += 4 + picture_png->size();
  for (const auto& path : map.paths)
    size += 4 + path.size() * 8;
  std::string out;
  out.reserve(size);
  PutInt32(out, QuarletFile::QUARLET_FILE_MAGIC_NUMBER);
  PutInt32(out, QuarletFile::QUARLET_FILE_VERSION);
  PutPoint(out, map.player_start);
  PutPoint(out, map.rope_start);
  PutPoint(out, map.podium);
  // This flag takes one byte while rope_start_flag below takes four; the reader relies on both
  // widths.
  out.push_back(map.podium_right ? 1 : 0);
  PutPoint(out, map.level_end_p1);
  PutPoint(out, map.level_end_p2);
  PutInt32(out, map.rope_start_flag ? 1 : 0);
  PutFloat(out, map.pixels_per_unit);
  // Nothing in the record tells whether the picture block is there. The reader's caller has to
  // know it from the kind of file.
  if (picture_png) {
    PutInt32(out, static_cast<std::int32_t>(picture_png->size()));
    out.append(*picture_png);
  }
  PutInt32(out, static_cast<std::int32_t>(map.paths.size()));
  for (const auto& path : map.paths) {
    PutInt32(out, static_cast<std::int32_t>(path.size()));
    for (Vec2 p : path)
      PutPoint(out, p);
  }
  return out;
}

bool MapRecordReader::Take(std::size_t count, const char*& out) {
  // Comparing with the bytes left, rather than adding count to _pos, cannot overflow on a huge
  // count. _pos never passes the end, so the subtraction cannot wrap either. A refused Take moves
  // nothing.
  if (count > _data.size() - _pos) return false;
  out = _data.data() + _pos;
  _pos += count;
  return true;
}

bool MapRecordReader::ReadInt32(std::int32_t& value) {
  const char* bytes = nullptr;
  if (!Take(4, bytes)) return false;
  std::memcpy(&value, bytes, 4);
  return true;
}

bool MapRecordReader::ReadFloat(float& value) {
  const char* bytes = nullptr;
  if (!Take(4, bytes)) return false;
  std::memcpy(&value, bytes, 4);
  return true;
}

bool MapRecordReader::ReadPoint(Vec2& value, const char* name, std::string& error) {
  // Read into a local, so `value` keeps its old content unless both numbers pass all the checks.
  Vec2 p;
  if (!ReadFloat(p.x) || !ReadFloat(p.y)) {
    error = std::string("the map record ends in the ") + name;
    return false;
  }
  // A NaN or infinite point would reach the physics world, which cannot take it.
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
    error = std::string("the ") + name + " is not a finite number";
    return false;
  }
  // Maps come from other players; farther out, the physics queries lose all precision.
  if (std::fabs(p.x) > MAX_LEVEL_COORDINATE || std::fabs(p.y) > MAX_LEVEL_COORDINATE) {
    error = std::string("the ") + name + " lies outside the map's range (" +
            std::to_string(static_cast<int>(MAX_LEVEL_COORDINATE)) + " units from its centre)";
    return false;
  }
  value = p;
  return true;
}

MapRecordReader::Header MapRecordReader::ReadHeader() {
  std::int32_t magic = 0;
  std::int32_t version = 0;
  if (!ReadInt32(magic)) return Header::TooShort;
  // The magic is judged before the version is read, so a foreign file of just 4 bytes is
  // WrongMagic and not TooShort.
  if (magic != QuarletFile::QUARLET_FILE_MAGIC_NUMBER) return Header::WrongMagic;
  if (!ReadInt32(version)) return Header::TooShort;
  if (version != QuarletFile::QUARLET_FILE_VERSION) return Header::WrongVersion;
  return Header::Ok;
}

bool MapRecordReader::ReadFields(QuarletMapData& map, std::string& error) {
  if (!ReadPoint(map.player_start, "player start", error)) return false;
  if (!ReadPoint(map.rope_start, "rope start", error)) return false;
  if (!ReadPoint(map.podium, "podium position", error)) return false;
  const char* byte = nullptr;
  if (!Take(1, byte)) {
    error = "the map record ends in the podium side";
    return false;
  }
  // Any non-zero byte counts as right, though EncodeMapRecord writes 1.
  map.podium_right = *byte != 0;
  if (!ReadPoint(map.level_end_p1, "finish corner 1", error)) return false;
  if (!ReadPoint(map.level_end_p2, "finish corner 2", error)) return false;
  std::int32_t flag = 0;
  if (!ReadInt32(flag)) {
    error = "the map record ends in the rope start flag";
    return false;
  }
  map.rope_start_flag = flag != 0;
  float ppu = 0.0f;
  if (!ReadFloat(ppu)) {
    error = "the map record ends in the pixels per unit";
    return false;
  }
  // The picture is drawn at this scale; zero, negative or NaN would divide by nothing.
  if (!(std::isfinite(ppu) && ppu > 0.0f)) {
    error = "the pixels per unit is not a positive number";
    return false;
  }
  map.pixels_per_unit = ppu;
  return true;
}

bool MapRecordReader::ReadPictureBlock(std::string_view& png, std::string& error) {
  std::int32_t count = 0;
  if (!ReadInt32(count)) {
    error = "the map record ends in the picture size";
    return false;
  }
  const char* bytes = nullptr;
  // A negative count is turned away before the cast, which would make -1 the largest size_t. A
  // count of 0 passes and gives an empty view, leaving the verdict to whoever decodes it.
  if (count < 0 || !Take(static_cast<std::size_t>(count), bytes)) {
    error = "the picture size does not fit the data";
    return false;
  }
  // The view points into the record's own bytes and is valid only as long as they are.
  png = std::string_view(bytes, static_cast<std::size_t>(count));
  return true;
}

bool MapRecordReader::ReadPaths(OutlinePaths& paths, std::string& error) {
  std::int32_t path_count = 0;
  if (!ReadInt32(path_count)) {
    error = "the map record ends in the path count";
    return false;
  }
  // Each path takes at least its 4-byte point count.
  if (path_count < 0 || static_cast<std::size_t>(path_count) > (_data.size() - _pos) / 4) {
    error = "the path count does not fit the data";
    return false;
  }
  // Paths are gathered here and moved out at the end, so a fault halfway leaves the caller's
  // `paths` as they were.
  OutlinePaths read;
  read.reserve(static_cast<std::size_t>(path_count));
  for (std::int32_t i = 0; i < path_count; ++i) {
    std::int32_t point_count = 0;
    if (!ReadInt32(point_count)) {
      error = "the map record ends in a point count";
      return false;
    }
    // Dividing the bytes left avoids multiplying an unchecked count. With 20 bytes left, 20 / 8 =
    // 2, so a count of 3 is refused before resize allocates for it.
    if (point_count < 0 || static_cast<std::size_t>(point_count) > (_data.size() - _pos) / 8) {
      error = "a point count does not fit the data";
      return false;
    }
    std::vector<Vec2>& path = read.emplace_back();
    path.resize(static_cast<std::size_t>(point_count));
    for (Vec2& p : path) {
      if (!ReadPoint(p, "path point", error)) return false;
    }
  }
  // Bytes after the last path are left unread and are not an error.
  paths = std::move(read);
  return true;
}

}  // namespace vantrel
