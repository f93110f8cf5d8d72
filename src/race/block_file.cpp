/*
 * Reads the room files under levels/blocks and checks them before handing them on. BlockFile::Load
 * turns one JSON map into a room with its doors, mask and walls; BlockSet::Load finds the files
 * through the asset roots and gathers the numbered blocks and the four closing rooms. The first
 * fault ends the whole load with a message, so a set that is returned is complete.
 */
#include "race/block_file.h"

#include <fstream>

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

// Properties are a list of name and value objects, so this searches in order and the first match
// wins. The pointer leads into `map` and lives no longer than it.
const nlohmann::json* MapProperty(const nlohmann::json& map, const char* name) {
  if (!map.contains("properties") || !map["properties"].is_array()) return nullptr;
  for (const nlohmann::json& p : map["properties"]) {
    if (p.is_object() && p.value("name", std::string()) == name && p.contains("value")) {
      return &p["value"];
    }
  }
  return nullptr;
}

bool IntProperty(const nlohmann::json& map, const char* name, int low, int high, int* out,
                 std::string* error) {
  const nlohmann::json* v = MapProperty(map, name);
  // The value is compared as a long long before it is narrowed, so 5000000000 is refused rather
  // than cut down to an int. A number written as 2.0 is refused too.
  if (!v || !v->is_number_integer() || v->get<long long>() < low || v->get<long long>() > high) {
    *error = std::string("the map property \"") + name + "\" must be a whole number from " +
             std::to_string(low) + " to " + std::to_string(high);
    return false;
  }
  *out = v->get<int>();
  return true;
}

// Roots are tried in order, so a file in an earlier root hides its namesake in a later one.
std::optional<std::filesystem::path> Find(const std::vector<std::filesystem::path>& roots,
                                          const std::string& file) {
  for (const auto& root : roots) {
    std::filesystem::path p = root / "levels" / "blocks" / file;
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return std::nullopt;
}

}  // namespace

std::optional<BlockFile> BlockFile::Load(const std::filesystem::path& file, std::string* error) {
  std::string why;
  auto fail = [&](const std::string& message) -> std::optional<BlockFile> {
    if (error) *error = file.filename().string() + ": " + message;
    return std::nullopt;
  };
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("cannot be read");
  // With exceptions turned off, bad JSON comes back as a discarded value, which must be tested
  // before use.
  nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
  if (json.is_discarded()) return fail("is not JSON");
  BlockFile block;
  std::optional<LevelMap> map = LevelMap::Parse(json, file.filename().string(), &why);
  if (!map) {
    if (error) *error = why;
    return std::nullopt;
  }
  block.map = std::move(*map);
  // Rooms are a few grid units across: anything larger is a broken file.
  constexpr int reach = 64;
  if (!IntProperty(json, "side1", 0, 3, &block.doors.side1, &why) ||
      !IntProperty(json, "side2", 0, 3, &block.doors.side2, &why) ||
      !IntProperty(json, "end_x", -reach, reach, &block.doors.end_x, &why) ||
      !IntProperty(json, "end_y", -reach, reach, &block.doors.end_y, &why)) {
    return fail(why);
  }
  if (const nlohmann::json* name = MapProperty(json, "name"); name && name->is_string()) {
    block.name = name->get<std::string>();
  }
  const LevelMap::Object* mask = block.map.FindMarker("BackgroundMask");
  if (!mask || !(mask->size.x > 0.0f && mask->size.y > 0.0f)) {
    return fail("has no rectangle \"BackgroundMask\"");
  }
  // The marker's position is its centre: at (10, 4) with size (6, 2) the mask runs from (7, 3) to
  // (13, 5).
  Vec2 low = mask->position - mask->size * 0.5f, high = mask->position + mask->size * 0.5f;
  block.mask = {low.x, low.y, high.x, high.y};
  if (block.map.walls.empty()) return fail("has no walls");
  return block;
}

std::optional<BlockSet> BlockSet::Load(const std::vector<std::filesystem::path>& asset_roots,
                                       std::string* error) {
  BlockSet set;
  // Numbering must have no gaps: with block0, block1 and block3 present, the loop stops at 2 and
  // block3 is not loaded.
  for (int i = 0;; ++i) {
    std::optional<std::filesystem::path> file =
        Find(asset_roots, "block" + std::to_string(i) + ".tmj");
    if (!file) break;
    std::optional<BlockFile> block = BlockFile::Load(*file, error);
    if (!block) return std::nullopt;
    if (block->doors.side1 == block->doors.side2) {
      if (error) *error = file->filename().string() + ": its two doors are on the same side";
      return std::nullopt;
    }
    set.blocks.push_back(std::move(*block));
  }
  if (set.blocks.empty()) {
    if (error) *error = "levels/blocks/block0.tmj is missing";
    return std::nullopt;
  }
  // Closing rooms are pushed in side order, so the index in `closing` is the side number. All four
  // must load.
  for (int side = 0; side < 4; ++side) {
    std::string name = "closing" + std::to_string(side) + ".tmj";
    std::optional<std::filesystem::path> file = Find(asset_roots, name);
    if (!file) {
      if (error) *error = "levels/blocks/" + name + " is missing";
      return std::nullopt;
    }
    std::optional<BlockFile> block = BlockFile::Load(*file, error);
    if (!block) return std::nullopt;
    set.closing.push_back(std::move(*block));
  }
  // Room 0 is also the start room, so it alone needs this marker.
  if (!set.closing[0].map.FindMarker("Start")) {
    if (error) *error = "closing0.tmj: the start room has no \"Start\"";
    return std::nullopt;
  }
  return set;
}

}  // namespace vantrel
