// Map files on the game-wide map: the fields the map editor and the race read, copied to and
// from a map of its own for the file functions.
#include "maps/quarlet_file.h"
#include "platform/log.h"
#include "shell/game_data.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// The map's fields beside their game-wide homes, for copying either way.
template <class Map, class Game, class Copy>
void EachField(Map& map, Game& g, Copy copy) {
  copy(map.player_start, g._user_map_player_start_position);
  copy(map.rope_start, g._user_map_rope_start_position);
  copy(map.podium, g._user_map_podium_position);
  copy(map.podium_right, g._user_map_podium_right);
  copy(map.level_end_p1, g._user_map_level_end_p1);
  copy(map.level_end_p2, g._user_map_level_end_p2);
  copy(map.rope_start_flag, g._user_map_rope_start);
  copy(map.pixels_per_unit, g._user_pixels_per_unit);
}

QuarletMapData FromGameData(const GameData& g) {
  QuarletMapData map;
  EachField(map, g, [](auto& field, const auto& game_wide) { field = game_wide; });
  map.picture = g._user_map_image;
  return map;
}

void ToGameData(const QuarletMapData& map, GameData& g) {
  EachField(map, g, [](const auto& field, auto& game_wide) { game_wide = field; });
  if (g._user_map_image != map.picture) {
    g._user_map_image = map.picture;
    // The texture showed the earlier picture; the race makes a new one from this one.
    g._user_map_texture.reset();
  }
}

GameData* GameWideState(std::string_view failure) {
  if (!GameData::game_data) Log::Error("{}the game-wide state does not exist", failure);
  return GameData::game_data;
}

template <class Save>
bool SaveGameWide(const fs::path& file_path, Save save) {
  GameData* g = GameWideState(QuarletFile::SAVE_ERROR);
  if (!g) return false;
  QuarletMapData map = FromGameData(*g);
  if (!save(file_path, map)) return false;
  g->_user_map_path = file_path.string();
  return true;
}

template <class Load>
bool LoadGameWide(const fs::path& file_path, OutlinePaths& level_paths, Load load) {
  GameData* g = GameWideState(QuarletFile::LOAD_ERROR);
  if (!g) return false;
  QuarletMapData map = FromGameData(*g);
  bool ok = load(file_path, map);
  ToGameData(map, *g);
  if (!ok) return false;
  level_paths = std::move(map.paths);
  g->_user_map_path = file_path.string();
  return true;
}

}  // namespace

bool QuarletFile::SaveQuarletFileAsPNG(const fs::path& file_path) {
  return SaveGameWide(file_path,
                      [](const fs::path& p, QuarletMapData& m) { return SavePNG(p, m); });
}

bool QuarletFile::SaveQuarletFile(const fs::path& file_path) {
  return SaveGameWide(file_path,
                      [](const fs::path& p, QuarletMapData& m) { return SavePlain(p, m); });
}

bool QuarletFile::LoadQuarletPNGFile(const fs::path& file_path, OutlinePaths& level_paths) {
  return LoadGameWide(file_path, level_paths,
                      [](const fs::path& p, QuarletMapData& m) { return LoadPNG(p, m); });
}

bool QuarletFile::LoadQuarletFile(const fs::path& file_path, OutlinePaths& level_paths) {
  return LoadGameWide(file_path, level_paths,
                      [](const fs::path& p, QuarletMapData& m) { return LoadPlain(p, m); });
}

}  // namespace vantrel
